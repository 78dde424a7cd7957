// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_console.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

#include "portio/process_signals.h"
#include "textui/byte_sink.h"
#include "textui/key_decoder.h"
#include "textui/terminal_caps.h"
#include "textui/terminal_display.h"

namespace q19::textui {

namespace {

using portio::ProcessSignals;

// Signal handlers can reach no object, so what they need lives here: the one piece of
// process-wide state of the kit. The session fills it while it owns the terminal. The
// termination and stop signals are ProcessSignals'; only a fatal signal gives the terminal
// back from its handler, since the process dies there.
struct SignalState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  int inputFd = -1;
  int outputFd = -1;
  int speakerFd = -1;
  int wakeRead = -1;  // a byte arrives here whenever a signal did
  int wakeWrite = -1;
  termios saved{};
  termios raw{};
  struct sigaction previous[NSIG] = {};  // the handlers before ours, put back at the end
  char leave[128] = {};  // what gives the terminal back, kept current by every flush
  volatile sig_atomic_t leaveLength = 0;
  bool atexitRegistered = false;
};
SignalState gSignals;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGCONT};

void Wake() {
  if (gSignals.wakeWrite >= 0) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignals.wakeWrite, &b, 1);
  }
}

// Async-signal-safe: write(2), ioctl(2) and tcsetattr only.
void GiveBackTerminal() {
  if (!gSignals.active) return;
  if (gSignals.speakerFd >= 0) ::ioctl(gSignals.speakerFd, KIOCSOUND, 0);
  const auto length = static_cast<std::size_t>(gSignals.leaveLength);
  if (length > 0) {
    [[maybe_unused]] const ssize_t n = ::write(gSignals.outputFd, gSignals.leave, length);
  }
  ::tcsetattr(gSignals.inputFd, TCSADRAIN, &gSignals.saved);
}

void OnFatal(int) {
  // The handler was reset on entry: returning re-raises the fault with its default action.
  GiveBackTerminal();
  gSignals.active = 0;
}

// Only notes: the main flow redraws (and after a stop from outside, SIGSTOP then SIGCONT,
// takes the terminal again) where it polls.
void OnOther(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) gSignals.resized = 1;
  if (sig == SIGCONT) gSignals.resumed = 1;
  Wake();
  errno = savedErrno;
}

void AtExit() { GiveBackTerminal(); }

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, &gSignals.previous[sig]);
}

void RestorePrevious(int sig) { sigaction(sig, &gSignals.previous[sig], nullptr); }

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  columns = ws.ws_col;
  return true;
}

// The terminal's input bytes, read as they come.
class FdByteSource final : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  int Next(int timeoutMs) override {
    if (at_ == length_ && !Fill(timeoutMs)) return -1;
    return static_cast<unsigned char>(buffer_[at_++]);
  }
  bool HungUp() const { return hungUp_; }

 private:
  bool Fill(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) hungUp_ = (p.revents & POLLIN) == 0;
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n <= 0) {
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) hungUp_ = true;
      return false;
    }
    at_ = 0;
    length_ = static_cast<std::size_t>(n);
    return true;
  }

  int fd_;
  char buffer_[256];
  std::size_t at_ = 0, length_ = 0;
  bool hungUp_ = false;
};

}  // namespace

namespace detail {

class TerminalSession {
 public:
  static constexpr std::int64_t kFrameMicros = 16'000;  // about 60 frames a second
  static constexpr std::int64_t kPollMicros = 4'000;    // how often a poll looks at the terminal

  TerminalSession(const TerminalOptions& options, int colours, bool utf8, Screen& screen,
                  portio::Clock& clock, portio::Clock& delayClock, TerminalTone& tone)
      : inFd_(options.inputFd),
        outFd_(options.outputFd),
        sink_(options.outputFd),
        display_(sink_, DisplayCaps{colours, utf8}, options.mouse),
        source_(options.inputFd),
        screen_(screen),
        clock_(clock),
        delayClock_(delayClock),
        tone_(tone),
        onWait_(options.onWait) {}

  bool Start(std::string& error);
  void Stop();

  void Flush();
  void FlushIfDue() {
    if (clock_.NowMicros() - lastFlush_ >= kFrameMicros) Flush();
  }
  // A cell changed. A burst of drawing shorter than a frame waits whole for the next
  // key wait, poll or delay; long work without those is shown a frame at a time.
  void CellChanged() {
    const std::int64_t now = clock_.NowMicros();
    if (!changePending_) {
      changePending_ = true;
      firstChange_ = now;
    } else if (now - firstChange_ >= kFrameMicros && now - lastFlush_ >= kFrameMicros) {
      Flush();
    }
  }
  // A click is a key only while a menu wants the mouse.
  bool KeyPressed(bool mouseWanted);
  Key ReadKey(bool mouseWanted);
  void DropClicksUnless(bool mouseWanted);
  bool TerminationRequested() const { return ProcessSignals::Termination() != 0 || leaving_ || source_.HungUp(); }
  std::uint64_t BytesWritten() const { return display_.BytesWritten(); }

  void SetSuspendHandler(SuspendHandler handler) { suspendHandler_ = std::move(handler); }
  void ServeSuspensionsIn(portio::Clock& clock);
  // A stop asked (Ctrl-Z): served here, between two things the program does.
  void ServeSuspension();

 private:
  void StopHere();
  void HandleSignals();
  void Pump();
  void UpdateSize();
  void StoreLeaveSequence();
  void Waiting() {
    if (onWait_) onWait_();
  }

  int inFd_, outFd_;
  FdSink sink_;
  TerminalDisplay display_;
  FdByteSource source_;
  KeyDecoder decoder_;
  std::deque<Key> pending_;
  Screen& screen_;
  portio::Clock& clock_;       // real time: frames and polls
  portio::Clock& delayClock_;  // the program's delays, which show the screen
  TerminalTone& tone_;
  std::function<void()> onWait_;  // the program waits: others write out what they hold
  std::function<void()> previousDelayHook_;  // the delay clock's hook before ours, kept running
  std::optional<ProcessSignals> signals_;     // in place while the session owns the terminal
  SuspendHandler suspendHandler_;             // idles the card around the stop; null: none to idle
  std::vector<portio::Clock*> suspendClocks_;  // whose delays serve a stop
  bool suspending_ = false;
  std::int64_t lastFlush_ = -kFrameMicros;
  std::int64_t lastPoll_ = -kPollMicros;
  bool leaving_ = false;  // the user left a too small terminal
  bool flushing_ = false;
  bool changePending_ = false;  // cells changed since the last flush
  bool endingEscWaiting_ = false;  // flips at each poll once the program must end
  std::int64_t firstChange_ = 0;
};

bool TerminalSession::Start(std::string& error) {
  if (::tcgetattr(inFd_, &gSignals.saved) != 0) {
    error = "the standard input is not a terminal";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  gSignals.wakeRead = fds[0];
  gSignals.wakeWrite = fds[1];
  gSignals.inputFd = inFd_;
  gSignals.outputFd = outFd_;
  gSignals.resized = 0;
  gSignals.resumed = 0;
  gSignals.raw = gSignals.saved;
  gSignals.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));  // ISIG stays: Ctrl-C is SIGINT
  gSignals.raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  gSignals.raw.c_cc[VMIN] = 1;
  gSignals.raw.c_cc[VTIME] = 0;
  gSignals.speakerFd = tone_.fd = ::ioctl(outFd_, KIOCSOUND, 0) == 0 ? outFd_ : -1;
  StoreLeaveSequence();
  gSignals.active = 1;
  if (!gSignals.atexitRegistered) gSignals.atexitRegistered = std::atexit(AtExit) == 0;
  signals_.emplace();
  ProcessSignals::SetWakeFd(gSignals.wakeWrite);
  for (int sig : kFatalSignals) Install(sig, OnFatal, SA_RESETHAND | SA_NODEFER);
  for (int sig : kOtherSignals) Install(sig, OnOther, 0);
  ::tcsetattr(inFd_, TCSADRAIN, &gSignals.raw);

  int rows = kRows, columns = kColumns;
  if (TerminalSize(outFd_, rows, columns) && (rows < kRows || columns < kColumns)) {
    sink_.Write("\x1b[8;25;80t");  // ask an xterm to become 80 x 25, and give it a moment
    const std::int64_t until = clock_.NowMicros() + 300'000;
    while (clock_.NowMicros() < until && TerminalSize(outFd_, rows, columns) && (rows < kRows || columns < kColumns))
      ::poll(nullptr, 0, 10);
  }
  display_.Resize(rows, columns);
  display_.Begin();
  screen_.MarkAllDirty();
  previousDelayHook_ = delayClock_.SetDelayHook([this] {
    Waiting();
    FlushIfDue();
    if (previousDelayHook_) previousDelayHook_();
  });
  screen_.SetChangeHook([this] { CellChanged(); });
  ServeSuspensionsIn(delayClock_);
  Flush();
  return true;
}

void TerminalSession::ServeSuspensionsIn(portio::Clock& clock) {
  if (std::find(suspendClocks_.begin(), suspendClocks_.end(), &clock) != suspendClocks_.end()) return;
  suspendClocks_.push_back(&clock);
  clock.SetSuspendCheck(ProcessSignals::SuspendFlag(), [this] { ServeSuspension(); });
}

void TerminalSession::ServeSuspension() {
  if (ProcessSignals::SuspendRequest() == 0 || suspending_) return;
  suspending_ = true;
  const std::function<void()> stop = [this] { StopHere(); };
  if (suspendHandler_) {
    suspendHandler_(stop);
  } else {
    Stop();
  }
  suspending_ = false;
}

// As a full-screen program stops: what others hold written out, the screen as it stands
// and the cursor below it, the terminal's own modes back; on the continue the terminal is
// taken again and the whole screen drawn anew (the shell wrote over it meanwhile).
void TerminalSession::StopHere() {
  Waiting();
  tone_.NoSound();
  display_.End(screen_);
  ::tcsetattr(inFd_, TCSADRAIN, &gSignals.saved);
  ProcessSignals::StopUntilContinued();
  ::tcsetattr(inFd_, TCSADRAIN, &gSignals.raw);
  gSignals.resumed = 0;
  display_.Begin();
  UpdateSize();
  screen_.MarkAllDirty();
  Flush();
}

void TerminalSession::Stop() {
  screen_.SetChangeHook(nullptr);
  delayClock_.SetDelayHook(std::move(previousDelayHook_));
  for (portio::Clock* clock : suspendClocks_) clock->SetSuspendCheck(nullptr, nullptr);
  suspendClocks_.clear();
  tone_.NoSound();
  display_.End(screen_);
  ::tcsetattr(inFd_, TCSADRAIN, &gSignals.saved);
  gSignals.active = 0;
  for (int sig : kFatalSignals) RestorePrevious(sig);
  for (int sig : kOtherSignals) RestorePrevious(sig);
  ::close(gSignals.wakeRead);
  ::close(gSignals.wakeWrite);
  gSignals.wakeRead = gSignals.wakeWrite = -1;
  gSignals.speakerFd = tone_.fd = -1;
  ProcessSignals::SetWakeFd(-1);
  signals_.reset();  // the program's own, when it holds one, stay until the card is idle
}

void TerminalSession::StoreLeaveSequence() {
  const std::string leave = display_.LeaveSequence(screen_);
  gSignals.leaveLength = 0;
  const std::size_t n = std::min(leave.size(), sizeof gSignals.leave);
  std::memcpy(gSignals.leave, leave.data(), n);
  gSignals.leaveLength = static_cast<sig_atomic_t>(n);
}

void TerminalSession::UpdateSize() {
  int rows = 0, columns = 0;
  if (TerminalSize(outFd_, rows, columns)) display_.Resize(rows, columns);
  display_.Invalidate();  // a resized terminal may have moved or dropped what it showed
}

void TerminalSession::HandleSignals() {
  if (gSignals.resized) {
    gSignals.resized = 0;
    UpdateSize();
  }
  if (gSignals.resumed) {
    // Stopped and continued from outside (SIGSTOP cannot be caught): the shell had the
    // terminal meanwhile.
    gSignals.resumed = 0;
    ::tcsetattr(inFd_, TCSADRAIN, &gSignals.raw);
    display_.Begin();
    UpdateSize();
  }
}

void TerminalSession::Flush() {
  if (flushing_) return;
  flushing_ = true;
  HandleSignals();
  display_.Present(screen_);
  StoreLeaveSequence();
  lastFlush_ = clock_.NowMicros();
  changePending_ = false;
  flushing_ = false;
}

void TerminalSession::Pump() {
  while (auto key = decoder_.Next(source_)) {
    if (display_.TooSmall()) {
      // Nothing can be seen: only leaving counts.
      if (*key == keys::kEsc || key->ch == 0x03) leaving_ = true;
      continue;
    }
    pending_.push_back(*key);
  }
}

void TerminalSession::DropClicksUnless(bool mouseWanted) {
  if (mouseWanted) return;
  std::erase_if(pending_, [](const Key& k) { return k.ch == 0 && k.scan == scan::kMouseClick; });
}

bool TerminalSession::KeyPressed(bool mouseWanted) {
  ServeSuspension();
  if (TerminationRequested()) {
    // An Esc is waiting every other call: a loop that polls ends, and one that throws
    // waiting keys away ends too.
    endingEscWaiting_ = !endingEscWaiting_;
    return endingEscWaiting_;
  }
  FlushIfDue();
  DropClicksUnless(mouseWanted);
  if (!pending_.empty()) return true;
  const std::int64_t now = clock_.NowMicros();
  if (now - lastPoll_ < kPollMicros) return false;
  lastPoll_ = now;
  HandleSignals();
  Pump();
  DropClicksUnless(mouseWanted);
  return !pending_.empty() || TerminationRequested();
}

Key TerminalSession::ReadKey(bool mouseWanted) {
  for (;;) {
    ServeSuspension();
    if (TerminationRequested()) return keys::kEsc;
    HandleSignals();
    DropClicksUnless(mouseWanted);
    if (!pending_.empty()) {
      const Key key = pending_.front();
      pending_.pop_front();
      return key;
    }
    Flush();
    Waiting();
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {gSignals.wakeRead, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;  // a signal: look again
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(gSignals.wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) Pump();
  }
}

bool TerminalKeyboard::KeyPressed() { return session->KeyPressed(MouseWanted()); }
Key TerminalKeyboard::ReadKey() { return session->ReadKey(MouseWanted()); }

void TerminalTone::Sound(unsigned hz) {
  if (fd >= 0 && hz > 0) ::ioctl(fd, KIOCSOUND, static_cast<unsigned long>(1193180 / hz));
}

void TerminalTone::NoSound() {
  if (fd >= 0) ::ioctl(fd, KIOCSOUND, 0);
}

}  // namespace detail

TerminalConsole::TerminalConsole(bool colour, portio::Clock* delayClock)
    : Console(terminalKeys, delayClock ? *delayClock : steadyClock, speaker, colour) {}

std::string TerminalConsole::Unavailable(const TerminalOptions& options) {
  if (gSignals.active) return "the terminal is already in use";
  if (!::isatty(options.inputFd) || !::isatty(options.outputFd))
    return "this program needs a terminal (its input and output are not one)";
  return {};
}

std::unique_ptr<TerminalConsole> TerminalConsole::Create(const TerminalOptions& options, std::string& error) {
  error = Unavailable(options);
  if (!error.empty()) return nullptr;
  const int colours = TerminalColours(options.outputFd);
  std::unique_ptr<TerminalConsole> console(new TerminalConsole(!options.mono && colours >= 8, options.delayClock));
  console->session_ = std::make_unique<detail::TerminalSession>(options, colours, Utf8Locale(), console->Screen(),
                                                                console->steadyClock, console->Clock(),
                                                                console->speaker);
  console->terminalKeys.session = console->session_.get();
  if (!console->session_->Start(error)) {
    console->session_.reset();
    return nullptr;
  }
  return console;
}

TerminalConsole::~TerminalConsole() {
  if (session_) session_->Stop();
}

void TerminalConsole::Flush() { session_->Flush(); }

void TerminalConsole::SetSuspendHandler(SuspendHandler handler) { session_->SetSuspendHandler(std::move(handler)); }

void TerminalConsole::ServeSuspensionsIn(portio::Clock& clock) { session_->ServeSuspensionsIn(clock); }

bool TerminalConsole::TerminationRequested() const { return session_->TerminationRequested(); }

std::uint64_t TerminalConsole::BytesWritten() const { return session_->BytesWritten(); }

}  // namespace q19::textui
