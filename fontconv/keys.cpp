// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/keys.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace q19::fontconv {

std::optional<char> ScriptedKeys::NextKey() {
  if (next_ >= keys_.size()) return std::nullopt;
  return keys_[next_++];
}

namespace {

std::optional<char> ReadOneByte(int fd) {
  char c;
  ssize_t got;
  do got = ::read(fd, &c, 1);
  while (got < 0 && errno == EINTR);
  if (got != 1) return std::nullopt;
  return c;
}

// A pipe or file: every character is a key, except the line ends that separate answers.
class StreamKeys final : public KeySource {
 public:
  std::optional<char> NextKey() override {
    for (;;) {
      const auto c = ReadOneByte(STDIN_FILENO);
      if (!c || (*c != '\n' && *c != '\r')) return c;
    }
  }
};

// The signals that end or stop the program from the terminal; while a key is awaited in raw
// mode they arrive through a signalfd, so that the terminal is restored before they act.
sigset_t TerminalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&set, s);
  return set;
}

// The end of the run at the question, asked by a signal or by the terminal going away: the
// terminal as the user had it, the target untouched, and the program ended by the signal.
// Every terminal signal stays blocked meanwhile, so that the second SIGHUP of a closing
// terminal cannot cut the end short; SIGTTOU too, so that restoring the terminal never stops
// the program. Nothing more is written: a terminal that is gone takes nothing, and a write
// must not wait for one that is held.
[[noreturn]] void EndAtQuestion(const termios& saved, int signal) {
  sigset_t blocked = TerminalSignals();
  sigaddset(&blocked, SIGTTOU);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);  // fails at once on a terminal that is gone
  std::signal(signal, SIG_DFL);
  raise(signal);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  _exit(128 + signal);
}

// Non-canonical input without echo for as long as it lives; the terminal and the signal mask
// are restored on every way out.
class RawTerminal {
 public:
  explicit RawTerminal(const termios& saved) : saved_(saved) {
    const sigset_t set = TerminalSignals();
    sigprocmask(SIG_BLOCK, &set, &oldMask_);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
    EnterRaw();
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() {
    Restore();
    if (signals_ >= 0) ::close(signals_);
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
  }

  // In raw mode a terminal gives no end of input: a read that ends means it has hung up,
  // which ends the run as SIGHUP does (the shell's SIGHUP may come a moment later).
  char ReadKey() {
    for (;;) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_, POLLIN, 0}};
      const int ready = ::poll(fds, signals_ >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) EndAtQuestion(saved_, SIGHUP);
      if (signals_ >= 0 && (fds[1].revents & POLLIN)) {
        TakeSignal();
        continue;
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const auto key = ReadOneByte(STDIN_FILENO);
        if (!key) EndAtQuestion(saved_, SIGHUP);
        return *key;
      }
    }
  }

 private:
  void EnterRaw() {
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  void Restore() { tcsetattr(STDIN_FILENO, TCSANOW, &saved_); }

  // A stop lets the program stop with the terminal as the user had it, and raw mode comes
  // back when it goes on; every other signal of the set ends the run.
  void TakeSignal() {
    signalfd_siginfo info{};
    if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return;
    const int signal = static_cast<int>(info.ssi_signo);
    if (signal != SIGTSTP) EndAtQuestion(saved_, signal);
    Restore();
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    sigprocmask(SIG_BLOCK, &one, nullptr);
    EnterRaw();
  }

  termios saved_;
  sigset_t oldMask_{};
  int signals_ = -1;
};

class TerminalKeys final : public KeySource {
 public:
  explicit TerminalKeys(const termios& saved) : saved_(saved) {}
  std::optional<char> NextKey() override {
    if (raw_) return raw_->ReadKey();
    RawTerminal raw(saved_);
    return raw.ReadKey();
  }
  void BeginQuestion() override { raw_ = std::make_unique<RawTerminal>(saved_); }
  void EndQuestion() override { raw_.reset(); }

 private:
  termios saved_;
  std::unique_ptr<RawTerminal> raw_;
};

}  // namespace

std::unique_ptr<KeySource> StandardInputKeys() {
  termios saved{};
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0)
    return std::make_unique<TerminalKeys>(saved);
  return std::make_unique<StreamKeys>();
}

}  // namespace q19::fontconv
