// SPDX-License-Identifier: GPL-3.0-or-later
// The PC speaker: a tone at a frequency, and silence.
#pragma once

#include <cstdint>
#include <vector>

#include "portio/clock.h"

namespace q19::portio {

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void Sound(unsigned hz) = 0;
  virtual void NoSound() = 0;
};

class SilentTone final : public Tone {
 public:
  void Sound(unsigned) override {}
  void NoSound() override {}
};

// Keeps every change with the clock time, for tests.
class RecordingTone final : public Tone {
 public:
  struct Event {
    std::int64_t atMicros;
    unsigned hz;  // 0 = off
  };
  explicit RecordingTone(const Clock& clock) : clock_(clock) {}
  void Sound(unsigned hz) override { events_.push_back({clock_.NowMicros(), hz}); }
  void NoSound() override { events_.push_back({clock_.NowMicros(), 0}); }
  const std::vector<Event>& Events() const { return events_; }

 private:
  const Clock& clock_;
  std::vector<Event> events_;
};

}  // namespace q19::portio
