// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, SIGTERM, SIGHUP and Ctrl-\ (SIGQUIT) while a job runs: the handler only notes the
// signal; the job sees it before its next byte, idles the card and ends with 128 + the
// signal's number. Ctrl-Z and a closed pipe are noted too (portio/process_signals.h).
#pragma once

#include <csignal>

#include "portio/process_signals.h"

namespace q19::q19prog {

class StopSignals {
 public:
  StopSignals() = default;  // the handlers in place (those ignored at start left ignored)
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The termination signal noted, or 0.
  static const volatile std::sig_atomic_t* Flag() { return portio::ProcessSignals::TerminationFlag(); }
  // The signals handled, for a wait that must not miss one (ppoll).
  static sigset_t Signals() { return portio::ProcessSignals::Handled(); }

 private:
  portio::ProcessSignals signals_;
};

}  // namespace q19::q19prog
