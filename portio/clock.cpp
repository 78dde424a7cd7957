// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/clock.h"

#include <time.h>

namespace q19::portio {

namespace {

using Steady = std::chrono::steady_clock;

// How long before the end of a delay the sleep gives way to the busy wait. The sleep's
// wake-up comes late by the kernel's timer slack and the scheduler's latency, tens of
// microseconds on a busy machine; the spin then ends the delay to the microsecond, so a
// programming pulse keeps its width while the processor is free for most of it.
constexpr Steady::duration kSpinMargin = std::chrono::microseconds(300);

// Sleeps until `when` on the clock steady_clock reads (CLOCK_MONOTONIC), or less: a signal
// ends it early.
void SleepUntil(Steady::time_point when) {
  const auto since = when.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec at{};
  at.tv_sec = static_cast<time_t>(seconds.count());
  at.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

}  // namespace

SteadyClock::SteadyClock() : start_(Steady::now()) {}

void SteadyClock::Delay(unsigned ms) {
  // The time runs from the call: what the hook does (the screen or the trace written out in
  // the middle of a programming pulse) is part of the delay, not added to it.
  auto until = Steady::now() + std::chrono::milliseconds(ms);
  RunDelayHook();
  // Sleep to shortly before the end, then spin: sleeping to the end itself would overshoot
  // a 1 ms pulse by the wake-up's lateness. Each pass looks at the clock and the stop flag
  // again, so a signal that breaks the sleep off is seen at once, and one that asks for no
  // stop only starts the next pass.
  for (;;) {
    for (auto now = Steady::now(); now < until && !SuspendRequested(); now = Steady::now()) {
      if (until - now > kSpinMargin) SleepUntil(until - kSpinMargin);
    }
    if (!SuspendRequested()) return;
    ServeSuspensionNow();
    until = Steady::now() + std::chrono::milliseconds(ms);
  }
}

std::int64_t SteadyClock::NowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void VirtualClock::Delay(unsigned ms) {
  RunDelayHook();
  while (SuspendRequested()) ServeSuspensionNow();  // asked before the time passes: at its start
  now_ += static_cast<std::int64_t>(ms) * 1000;
  delayedMs_ += ms;
}

}  // namespace q19::portio
