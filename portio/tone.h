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
  virtual void sound(unsigned hz) = 0;
  virtual void noSound() = 0;
};

class SilentTone final : public Tone {
 public:
  void sound(unsigned) override {}
  void noSound() override {}
};

// Keeps every change with the clock time, for tests.
class RecordingTone final : public Tone {
 public:
  struct Event {
    std::int64_t atMicros;
    unsigned hz;  // 0 = off
  };
  explicit RecordingTone(const Clock& clock) : clock_(clock) {}
  void sound(unsigned hz) override { events_.push_back({clock_.nowMicros(), hz}); }
  void noSound() override { events_.push_back({clock_.nowMicros(), 0}); }
  const std::vector<Event>& events() const { return events_; }

 private:
  const Clock& clock_;
  std::vector<Event> events_;
};

}  // namespace q19::portio
