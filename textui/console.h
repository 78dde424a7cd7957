// SPDX-License-Identifier: GPL-3.0-or-later
// What a full-screen program talks to: the screen with its window stack, the keyboard,
// the clock and the tone. The terminal front end and the headless one for tests both
// provide it; programs take a `Console&` and never know which.
#pragma once

#include "portio/clock.h"
#include "portio/tone.h"
#include "textui/keyboard.h"
#include "textui/screen.h"
#include "textui/window.h"

namespace q19::textui {

class Console {
 public:
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  textui::Screen& Screen() { return screen_; }
  WindowStack& Windows() { return windows_; }
  // `ReadKey` shows the screen before it waits; `KeyPressed` is cheap enough to poll
  // between chip bytes.
  textui::Keyboard& Keyboard() { return keyboard_; }
  portio::Clock& Clock() { return clock_; }
  portio::Tone& Tone() { return tone_; }
  // A colour display; otherwise the programs use their monochrome attributes.
  bool IsColour() const { return colour_; }

  // Shows the screen now (the front ends also do so on their own when the program waits
  // for a key, polls for one or delays).
  virtual void Flush() = 0;
  // True once the program has been asked to end (SIGTERM, SIGHUP, SIGINT, the terminal
  // gone, or the user leaving a too small terminal). From then on every key read gives
  // Esc at once and every other `KeyPressed` reports a key, so that menus, prompts,
  // polling loops and keyboard flushes all unwind; the program should check this after
  // each menu choice, tidy up (idle the card) and end.
  virtual bool TerminationRequested() const = 0;

 protected:
  Console(textui::Keyboard& keyboard, portio::Clock& clock, portio::Tone& tone, bool colour)
      : keyboard_(keyboard), clock_(clock), tone_(tone), windows_(screen_, clock, tone), colour_(colour) {}

 private:
  textui::Screen screen_;
  textui::Keyboard& keyboard_;
  portio::Clock& clock_;
  portio::Tone& tone_;
  WindowStack windows_;
  bool colour_;
};

namespace detail {
// The script's keys, until the console must end: then keys behave as on the terminal.
class HeadlessKeyboard final : public Keyboard {
 public:
  HeadlessKeyboard(ScriptedKeyboard& script, const bool& ending) : script_(script), ending_(ending) {}
  bool KeyPressed() override {
    script_.SetMouseWanted(MouseWanted());
    if (!ending_) return script_.KeyPressed();
    escWaiting_ = !escWaiting_;
    return escWaiting_;
  }
  Key ReadKey() override {
    script_.SetMouseWanted(MouseWanted());
    return ending_ ? keys::kEsc : script_.ReadKey();
  }

 private:
  ScriptedKeyboard& script_;
  const bool& ending_;
  bool escWaiting_ = false;
};

// The headless console's own parts, built before the Console base that refers to them.
struct HeadlessParts {
  ScriptedKeyboard scriptedKeys;
  portio::VirtualClock virtualTime;
  portio::RecordingTone recordedTone{virtualTime};
  bool ending = false;
  HeadlessKeyboard headlessKeys{scriptedKeys, ending};
};
}  // namespace detail

// For tests: keys from a script, virtual time, recorded tones, and colour or monochrome
// as the test chooses.
class HeadlessConsole final : private detail::HeadlessParts, public Console {
 public:
  explicit HeadlessConsole(bool colour = true)
      : Console(headlessKeys, virtualTime, recordedTone, colour) {}

  textui::ScriptedKeyboard& ScriptedKeyboard() { return scriptedKeys; }
  portio::VirtualClock& VirtualClock() { return virtualTime; }
  portio::RecordingTone& RecordingTone() { return recordedTone; }

  void Flush() override { ++flushes_; }
  int Flushes() const { return flushes_; }
  bool TerminationRequested() const override { return ending; }
  // As a termination signal does on the terminal.
  void RequestTermination() { ending = true; }

 private:
  int flushes_ = 0;
};

}  // namespace q19::textui
