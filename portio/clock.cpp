// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/clock.h"

namespace q19::portio {

SteadyClock::SteadyClock() : start_(std::chrono::steady_clock::now()) {}

void SteadyClock::Delay(unsigned ms) {
  RunDelayHook();
  // A busy wait, as the card's timing needs: sleeping could overshoot a 1 ms pulse by the
  // scheduler's whole tick.
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && !suspendRequested()) {
    }
    if (!suspendRequested()) return;
    serveSuspension();
  }
}

std::int64_t SteadyClock::NowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void VirtualClock::Delay(unsigned ms) {
  RunDelayHook();
  while (suspendRequested()) serveSuspension();  // asked before the time passes: at its start
  now_ += static_cast<std::int64_t>(ms) * 1000;
  delayedMs_ += ms;
}

}  // namespace q19::portio
