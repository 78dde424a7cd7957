// SPDX-License-Identifier: GPL-3.0-or-later
// The signals of a program that drives the card. The handlers only note what came; the
// program looks at the notes where it polls and in its clock's delays, and idles the card
// before it acts on one. So no signal's default action can run with the card powered:
//   termination  SIGINT, SIGTERM, SIGHUP, SIGQUIT: the first one noted stands;
//   suspension   SIGTSTP, SIGTTIN, SIGTTOU: the program idles the card, gives back the
//                terminal and stops itself (StopUntilContinued);
//   SIGPIPE      noted only, so a write to a closed pipe fails with EPIPE and is reported.
// A signal ignored when the program started (nohup, a script's background job) stays
// ignored. The handlers are in place from the first ProcessSignals to the end of the last
// one, so a program holds one for its whole run, around everything that touches the card.
#pragma once

#include <signal.h>

#include <csignal>

namespace q19::portio {

class ProcessSignals {
 public:
  ProcessSignals();
  ~ProcessSignals();
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;

  // The termination signal noted first, or 0.
  static int Termination();
  static const volatile std::sig_atomic_t* TerminationFlag();
  // A stop the terminal asked for and not yet served, or 0.
  static int SuspendRequest();
  static const volatile std::sig_atomic_t* SuspendFlag();
  // The signals handled here (those ignored at start left out): a wait that must not miss
  // one blocks them and lets them in with ppoll or pselect.
  static sigset_t Handled();
  // A byte is written to `fd` at every signal noted, so a poll on its other end wakes; -1: none.
  static void SetWakeFd(int fd);

  // Stops the process (SIGSTOP, which cannot be caught) and returns once it is continued;
  // the request is served. Pre: the card is idle and the terminal given back.
  static void StopUntilContinued();
  // For the end of main: the handled signals are held back from here to the exit, so that
  // one that comes after the orderly end cannot replace its exit status.
  static void HoldUntilExit();

 private:
  struct sigaction previous_[8] = {};
  bool installed_[8] = {};
  bool outermost_ = false;
};

}  // namespace q19::portio
