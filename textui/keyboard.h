// SPDX-License-Identifier: GPL-3.0-or-later
// A source of keys: the terminal, or a script in tests.
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string_view>

#include "textui/key.h"

namespace q19::textui {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key is waiting; does not take it.
  virtual bool KeyPressed() = 0;
  // Waits for a key and takes it.
  virtual Key ReadKey() = 0;
  // Throws away every waiting key.
  void Flush() {
    while (KeyPressed()) ReadKey();
  }

  // Mouse clicks reach only a reader that asks for them (the menus, while they choose);
  // everywhere else a click is no key, as on the PC, where only the menus watch the mouse.
  void SetMouseWanted(bool wanted) { mouseWanted_ = wanted; }
  bool MouseWanted() const { return mouseWanted_; }

 protected:
  static bool IsClick(const Key& key) { return key.ch == 0 && key.scan == scan::kMouseClick; }

 private:
  bool mouseWanted_ = false;
};

// Asks for mouse clicks for as long as it lives, then gives the old wish back.
class MouseWanted {
 public:
  explicit MouseWanted(Keyboard& keyboard) : keyboard_(keyboard), before_(keyboard.MouseWanted()) {
    keyboard_.SetMouseWanted(true);
  }
  ~MouseWanted() { keyboard_.SetMouseWanted(before_); }
  MouseWanted(const MouseWanted&) = delete;
  MouseWanted& operator=(const MouseWanted&) = delete;

 private:
  Keyboard& keyboard_;
  bool before_;
};

// Keys from a script. When the script runs dry, `ReadKey` gives Esc so that a test that
// forgot a key ends instead of hanging; `exhausted` tells the test it happened.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  ScriptedKeyboard(std::initializer_list<Key> keys) : keys_(keys) {}

  void Push(Key key) { keys_.push_back(key); }
  void Type(std::string_view text) {
    for (char c : text) keys_.push_back(keys::Character(c));
  }
  bool KeyPressed() override {
    DropUnwantedClicks();
    return !keys_.empty();
  }
  Key ReadKey() override {
    DropUnwantedClicks();
    if (keys_.empty()) {
      ++readsPastEnd_;
      return keys::kEsc;
    }
    Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::size_t Pending() const { return keys_.size(); }
  int ReadsPastEnd() const { return readsPastEnd_; }

 private:
  void DropUnwantedClicks() {
    if (MouseWanted()) return;
    std::erase_if(keys_, [](const Key& k) { return IsClick(k); });
  }

  std::deque<Key> keys_;
  int readsPastEnd_ = 0;
};

}  // namespace q19::textui
