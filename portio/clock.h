// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond delays, on the real steady clock or on a virtual one for tests and --fast.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <utility>

namespace q19::portio {

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `ms` milliseconds (virtual clocks only advance).
  virtual void Delay(unsigned ms) = 0;
  // Microseconds since the clock was made; never goes back.
  virtual std::int64_t NowMicros() const = 0;

  // Called at the start of every delay: the screen flushes there, as it does when the
  // program waits for a key, and so does the --trace file. Returns the hook it replaces,
  // for a caller that calls it from its own and gives it back when done.
  std::function<void()> SetDelayHook(std::function<void()> hook) {
    return std::exchange(delayHook_, std::move(hook));
  }

  // A stop asked while a delay waits (Ctrl-Z during a programming pulse) is served inside
  // the delay, within microseconds: the wait breaks off, `serve` runs (it idles the card,
  // stops the process and powers the card up again), and the delay then waits its whole
  // time again from the continue, so a settle time is never cut short. `requested` is the
  // flag a signal handler sets; null: none. Delays inside `serve` are not broken off.
  void SetSuspendCheck(const volatile std::sig_atomic_t* requested, std::function<void()> serve) {
    suspendRequested_ = requested;
    serve_ = std::move(serve);
  }
  // Stops served inside delays so far: a caller that sees it change across a delay knows
  // the card was idled meanwhile.
  std::uint64_t Suspensions() const { return suspensions_; }

 protected:
  void RunDelayHook() {
    if (delayHook_) delayHook_();
  }
  bool SuspendRequested() const {
    return suspendRequested_ != nullptr && *suspendRequested_ != 0 && serve_ && !serving_;
  }
  void ServeSuspensionNow() {
    serving_ = true;
    ++suspensions_;
    serve_();
    serving_ = false;
  }

 private:
  std::function<void()> delayHook_;
  const volatile std::sig_atomic_t* suspendRequested_ = nullptr;
  std::function<void()> serve_;
  bool serving_ = false;
  std::uint64_t suspensions_ = 0;
};

// Real time on the steady clock, accurate to a few microseconds: a sleep for most of each
// delay and a busy wait for its end.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  void Delay(unsigned ms) override;
  std::int64_t NowMicros() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Virtual time: each delay advances the clock at once.
class VirtualClock final : public Clock {
 public:
  void Delay(unsigned ms) override;
  std::int64_t NowMicros() const override { return now_; }
  std::int64_t TotalDelayMs() const { return delayedMs_; }

 private:
  std::int64_t now_ = 0;       // microseconds
  std::int64_t delayedMs_ = 0;  // sum of all delays asked for
};

}  // namespace q19::portio
