// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond delays, on the real steady clock or on a virtual one for tests and --fast.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace q19::portio {

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `ms` milliseconds (virtual clocks only advance).
  virtual void delay(unsigned ms) = 0;
  // Microseconds since the clock was made; never goes back.
  virtual std::int64_t nowMicros() const = 0;

  // Called at the start of every delay: the screen flushes there, as it does when the
  // program waits for a key, and so does the --trace file. Returns the hook it replaces,
  // for a caller that calls it from its own and gives it back when done.
  std::function<void()> setDelayHook(std::function<void()> hook) {
    return std::exchange(delayHook_, std::move(hook));
  }

 protected:
  void runDelayHook() {
    if (delayHook_) delayHook_();
  }

 private:
  std::function<void()> delayHook_;
};

// Real time on the steady clock, accurate to a few microseconds: a sleep for most of each
// delay and a busy wait for its end.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  void delay(unsigned ms) override;
  std::int64_t nowMicros() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Virtual time: each delay advances the clock at once.
class VirtualClock final : public Clock {
 public:
  void delay(unsigned ms) override;
  std::int64_t nowMicros() const override { return now_; }
  std::int64_t totalDelayMs() const { return delayedMs_; }

 private:
  std::int64_t now_ = 0;       // microseconds
  std::int64_t delayedMs_ = 0;  // sum of all delays asked for
};

}  // namespace q19::portio
