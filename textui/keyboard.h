// A source of keys: the terminal, or a script in tests.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "textui/key.h"

namespace q19::textui {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key is waiting; does not take it.
  virtual bool keyPressed() = 0;
  // Waits for a key and takes it.
  virtual Key readKey() = 0;
  // Throws away every waiting key.
  void flush() {
    while (keyPressed()) readKey();
  }
};

// Keys from a script. When the script runs dry, `readKey` gives Esc so that a test that
// forgot a key ends instead of hanging; `exhausted` tells the test it happened.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  ScriptedKeyboard(std::initializer_list<Key> keys) : keys_(keys) {}

  void push(Key key) { keys_.push_back(key); }
  void type(std::string_view text) {
    for (char c : text) keys_.push_back(keys::character(c));
  }
  bool keyPressed() override { return !keys_.empty(); }
  Key readKey() override {
    if (keys_.empty()) {
      ++readsPastEnd_;
      return keys::kEsc;
    }
    Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::size_t pending() const { return keys_.size(); }
  int readsPastEnd() const { return readsPastEnd_; }

 private:
  std::deque<Key> keys_;
  int readsPastEnd_ = 0;
};

}  // namespace q19::textui
