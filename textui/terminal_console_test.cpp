// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace q19::textui {
namespace {

// A pseudo-terminal whose far side is read all the time, as a terminal emulator does, so
// the console never waits on a full buffer; `HangUp` closes that side as a closed window
// does.
class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty";
    reader_ = std::thread([this] { ReadAll(); });
  }
  ~Pty() {
    HangUp();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int Slave() const { return slave_; }
  void Type(std::string_view bytes) {
    [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  void HangUp() {
    if (master_ < 0) return;
    stop_ = true;
    reader_.join();
    ::close(master_);
    master_ = -1;
  }
  // Everything the console sent, once `last` has arrived (or after five seconds).
  std::string ReceivedUpTo(std::string_view last) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (output_.find(last) != std::string::npos || std::chrono::steady_clock::now() > end) return output_;
      }
      std::this_thread::yield();
    }
  }

 private:
  void ReadAll() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      const std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

TerminalOptions On(const Pty& pty) {
  TerminalOptions options;
  options.inputFd = options.outputFd = pty.Slave();
  return options;
}

TEST(TerminalConsole, MoreTerminationSignalsDoNotCutTheOrderlyEndShort) {
  // Closing a terminal window sends SIGHUP twice, and SIGTERM may follow: the first asks
  // for the end, the others change nothing, and the program goes on to end in order.
  Pty pty;
  std::string error;
  auto console = TerminalConsole::Create(On(pty), error);
  ASSERT_TRUE(console) << error;
  EXPECT_FALSE(console->TerminationRequested());
  ::raise(SIGHUP);
  ::raise(SIGHUP);
  ::raise(SIGTERM);
  ::raise(SIGINT);
  EXPECT_TRUE(console->TerminationRequested());
  EXPECT_EQ(console->Keyboard().ReadKey(), keys::kEsc);
  console->Screen().Write(1, 1, "the end", 0x07);
  console->Flush();
  console.reset();
  EXPECT_NE(pty.ReceivedUpTo("the end").find("the end"), std::string::npos);
}

TEST(TerminalConsole, AGoneTerminalGetsNothingMoreAndTheEndDoesNotWait) {
  Pty pty;
  std::string error;
  auto console = TerminalConsole::Create(On(pty), error);
  ASSERT_TRUE(console) << error;
  pty.HangUp();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console->Keyboard().ReadKey(), keys::kEsc);  // the terminal's end is the program's
  EXPECT_TRUE(console->TerminationRequested());
  for (int i = 0; i < 50; ++i) {
    console->Screen().Fill(1, 1, kRows * kColumns, static_cast<std::uint8_t>('0' + i % 10), 0x1F);
    console->Flush();
  }
  console.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TerminalConsole, MouseReportsOnlyWhenTheProgramAsks) {
  for (const bool mouse : {false, true}) {
    Pty pty;
    TerminalOptions options = On(pty);
    options.mouse = mouse;
    std::string error;
    auto console = TerminalConsole::Create(options, error);
    ASSERT_TRUE(console) << error;
    console.reset();
    const std::string sent = pty.ReceivedUpTo("\x1b[?25h");  // the end of the leave sequence
    EXPECT_EQ(sent.find("\x1b[?1000h") != std::string::npos, mouse) << "mouse " << mouse;
  }
}

TEST(TerminalConsole, WaitingForAKeyOrADelayTellsTheProgram) {
  Pty pty;
  portio::VirtualClock delays;
  TerminalOptions options = On(pty);
  options.delayClock = &delays;
  int waits = 0;
  options.onWait = [&waits] { ++waits; };
  std::string error;
  auto console = TerminalConsole::Create(options, error);
  ASSERT_TRUE(console) << error;
  EXPECT_EQ(waits, 0);
  console->Clock().Delay(5);
  EXPECT_EQ(waits, 1);
  pty.Type("x");
  EXPECT_EQ(console->Keyboard().ReadKey(), keys::Character('x'));
  EXPECT_EQ(waits, 2);
  EXPECT_FALSE(console->Keyboard().KeyPressed());  // a poll is no wait
  EXPECT_EQ(waits, 2);
}

TEST(TerminalConsole, UnavailableWithoutATerminal) {
  TerminalOptions options;
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  options.inputFd = options.outputFd = fd;
  EXPECT_EQ(TerminalConsole::Unavailable(options), "this program needs a terminal (its input and output are not one)");
  ::close(fd);
}

}  // namespace
}  // namespace q19::textui
