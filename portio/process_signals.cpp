// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/process_signals.h"

#include <unistd.h>

#include <cerrno>

namespace q19::portio {
namespace {

enum class Role { Termination, Suspension, Pipe };

struct Entry {
  int signal;
  Role role;
};

constexpr Entry kSignals[8] = {
    {SIGINT, Role::Termination},  {SIGTERM, Role::Termination}, {SIGHUP, Role::Termination},
    {SIGQUIT, Role::Termination}, {SIGTSTP, Role::Suspension},  {SIGTTIN, Role::Suspension},
    {SIGTTOU, Role::Suspension},  {SIGPIPE, Role::Pipe},
};

// A handler can reach nothing else: the one record of the process, written by the handlers
// and by the outermost ProcessSignals.
volatile std::sig_atomic_t gTermination = 0;
volatile std::sig_atomic_t gSuspension = 0;
volatile std::sig_atomic_t gWakeFd = -1;
int gDepth = 0;        // ProcessSignals alive; only the outermost installs and restores
sigset_t gHandled;     // what the outermost installed

void Wake() {
  const int fd = gWakeFd;
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

extern "C" void NoteTermination(int signal) {
  const int savedErrno = errno;
  if (gTermination == 0) gTermination = signal;
  Wake();
  errno = savedErrno;
}

extern "C" void NoteSuspension(int signal) {
  const int savedErrno = errno;
  gSuspension = signal;
  Wake();
  errno = savedErrno;
}

extern "C" void NotePipe(int) {}  // the write that met the closed pipe reports EPIPE

}  // namespace

ProcessSignals::ProcessSignals() {
  if (gDepth++ > 0) return;
  outermost_ = true;
  gTermination = 0;
  gSuspension = 0;
  sigemptyset(&gHandled);
  for (int i = 0; i < 8; ++i) {
    const Entry& h = kSignals[i];
    struct sigaction now {};
    sigaction(h.signal, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;  // nohup, a background job: it stays ignored
    struct sigaction action {};
    action.sa_handler = h.role == Role::Termination  ? NoteTermination
                        : h.role == Role::Suspension ? NoteSuspension
                                                     : NotePipe;
    sigfillset(&action.sa_mask);  // one handler at a time: none races another
    action.sa_flags = 0;          // no restart: a blocking call returns EINTR and the flow looks
    sigaction(h.signal, &action, &previous_[i]);
    installed_[i] = true;
    sigaddset(&gHandled, h.signal);
  }
}

ProcessSignals::~ProcessSignals() {
  --gDepth;
  if (!outermost_) return;
  for (int i = 0; i < 8; ++i) {
    if (installed_[i]) sigaction(kSignals[i].signal, &previous_[i], nullptr);
  }
  sigemptyset(&gHandled);
  gWakeFd = -1;
}

int ProcessSignals::Termination() { return gTermination; }
const volatile std::sig_atomic_t* ProcessSignals::TerminationFlag() { return &gTermination; }
int ProcessSignals::SuspendRequest() { return gSuspension; }
const volatile std::sig_atomic_t* ProcessSignals::SuspendFlag() { return &gSuspension; }
sigset_t ProcessSignals::Handled() { return gHandled; }
void ProcessSignals::SetWakeFd(int fd) { gWakeFd = fd; }

void ProcessSignals::StopUntilContinued() {
  gSuspension = 0;
  ::raise(SIGSTOP);
}

void ProcessSignals::HoldUntilExit() {
  sigset_t all = gHandled;
  for (const Entry& h : kSignals) sigaddset(&all, h.signal);
  sigprocmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace q19::portio
