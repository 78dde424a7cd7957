// SPDX-License-Identifier: GPL-3.0-or-later
// What a q19prog job tells the user while it runs, and how it learns that it is to stop:
// the engine's observer with the phases of a job on top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chipio/card_observer.h"

namespace q19::q19prog {

class JobWatch : public chipio::CardObserver {
 public:
  // A phase of `total` bytes starts ("reading", "writing", ...); its progress follows.
  virtual void BeginPhase(std::string_view /*what*/, std::int32_t /*total*/) {}
  virtual void EndPhase() {}
  // The signal that asked the job to end, or 0.
  virtual int Signal() const { return 0; }
  // A stop asked (Ctrl-Z) is served here: the card idled, the process stopped until
  // continued, the card powered up again. Called where the job looks at the signals.
  virtual void ServeSuspension() {}
  // Seconds the process spent stopped so far: not counted in a rate or an elapsed time.
  virtual double StoppedSeconds() const { return 0; }

  // "" while every output the job writes as it goes (the --trace file) takes what it is
  // given; else the line that names the one that failed: the job stops as a file error.
  virtual std::string OutputError() { return {}; }

  bool StopRequested() override {
    ServeSuspension();
    return Signal() != 0 || !OutputError().empty();
  }
};

}  // namespace q19::q19prog
