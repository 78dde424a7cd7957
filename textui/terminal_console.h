// SPDX-License-Identifier: GPL-3.0-or-later
// The console on a real terminal. Programs make one from their command line:
//
//   std::string error;
//   auto console = q19::textui::TerminalConsole::Create({.mono = monoFlag}, error);
//   if (!console) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
//   run(*console);
//
// It puts the terminal into raw mode, shows the 80 x 25 screen at the top-left (after
// asking a smaller terminal to become 80 x 25, and with a clear message instead of the
// screen while it stays smaller), reads keys (and xterm mouse clicks when asked), and
// gives the terminal back on every way out: destruction, exit(), fatal signals, and
// SIGTERM, SIGHUP, SIGINT or SIGQUIT, which only set `TerminationRequested`, so that the
// program ends in order with its card idled. More of them change nothing: closing a
// terminal window sends SIGHUP twice, and the orderly end must not be cut short. Ctrl-Z
// (SIGTSTP, SIGTTIN, SIGTTOU) is served where the program polls, reads a key or delays:
// the terminal is given back, the process stops, and on `fg` the terminal is taken again
// and the screen redrawn. A terminal that has gone away (a write fails)
// gets no more bytes, so the end never waits on it. The last picture and the cursor stay
// on the normal screen afterwards; no alternate screen is used. Only one can exist at a
// time.
//
// Output is sent when the program waits for a key, polls for one, delays or changes a
// cell, at most about 60 times a second, and always before waiting for a key.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portio/clock.h"
#include "portio/tone.h"
#include "textui/console.h"

namespace q19::textui {

struct TerminalOptions {
  bool mono = false;  // --mono: a monochrome display whatever the terminal can show
  int inputFd = 0;
  int outputFd = 1;
  // The clock the program's delays run on (window effects, waits); null for real time.
  // Under --fast a virtual one; the terminal keeps real time for its frames either way.
  portio::Clock* delayClock = nullptr;
  // Mouse reports on while the program runs (kestrel's menus); otherwise the terminal's
  // own selection works as usual.
  bool mouse = false;
  // Called whenever the program waits for a key or delays: what others keep buffered (the
  // --trace file) is written out there.
  std::function<void()> onWait = nullptr;
};

// Runs `stop` (the terminal given back, the process stopped until continued, the terminal
// taken again) with the program's card idle around it: kestrel's is CardPorts::Suspend.
using SuspendHandler = std::function<void(const std::function<void()>& stop)>;

namespace detail {

class TerminalSession;

class TerminalKeyboard final : public Keyboard {
 public:
  bool KeyPressed() override;
  Key ReadKey() override;
  TerminalSession* session = nullptr;
};

// The Linux console's speaker when the terminal is one and lets us drive it, else silence.
class TerminalTone final : public portio::Tone {
 public:
  void Sound(unsigned hz) override;
  void NoSound() override;
  int fd = -1;
};

struct TerminalParts {
  TerminalKeyboard terminalKeys;
  portio::SteadyClock steadyClock;
  TerminalTone speaker;
};

}  // namespace detail

class TerminalConsole final : private detail::TerminalParts, public Console {
 public:
  // Null, with the reason in `error`, when the descriptors are not a terminal or another
  // terminal console exists.
  static std::unique_ptr<TerminalConsole> Create(const TerminalOptions& options, std::string& error);
  // What `Create` checks first, for a program to ask before it makes anything (a file)
  // that a run without a terminal should not leave behind. "" when a console can start.
  static std::string Unavailable(const TerminalOptions& options);
  ~TerminalConsole() override;

  void Flush() override;
  bool TerminationRequested() const override;
  // The card's part of a stop (see SuspendHandler); without one the stop is only the
  // terminal's.
  void SetSuspendHandler(SuspendHandler handler);
  // A stop asked while `clock` delays (a programming pulse) is served inside the delay;
  // the console's own delay clock always does so. Pre: `clock` outlives the console.
  void ServeSuspensionsIn(portio::Clock& clock);
  // Bytes sent to the terminal so far.
  std::uint64_t BytesWritten() const;

 private:
  TerminalConsole(bool colour, portio::Clock* delayClock);
  std::unique_ptr<detail::TerminalSession> session_;
};

}  // namespace q19::textui
