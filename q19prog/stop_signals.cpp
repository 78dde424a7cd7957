// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/stop_signals.h"

namespace q19::q19prog {
namespace {

// Ctrl-\ too: its default would end the process with the card powered.
constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler can reach nothing else: the one flag of the process, written only here.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteSignal(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
  gStopSignal = 0;  // a run starts with no signal noted, whatever ended one before it
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

const volatile std::sig_atomic_t* StopSignals::Flag() { return &gStopSignal; }

sigset_t StopSignals::Signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace q19::q19prog
