// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, SIGTERM, SIGHUP and Ctrl-\ (SIGQUIT) while a job runs: the handler only notes the signal; the job
// sees it before its next byte, idles the card and ends with 128 + the signal's number.
#pragma once

#include <csignal>

namespace q19::q19prog {

class StopSignals {
 public:
  StopSignals();   // the handlers in place
  ~StopSignals();  // the handlers before them back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal noted, or 0.
  static const volatile std::sig_atomic_t* Flag();
  // The signals handled, for a wait that must not miss one (ppoll).
  static sigset_t Signals();

 private:
  struct sigaction previous_[4] = {};
};

}  // namespace q19::q19prog
