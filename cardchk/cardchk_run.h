// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests: one cardchk run on the emulated card, a scripted keyboard that keeps a
// copy of the screen at every key the program waits for, and virtual time.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardchk/cardchk_context.h"
#include "cardchk/cardchk_sequence.h"
#include "cardsim/emulated_card.h"
#include "portio/recording_bus.h"
#include "textui/console.h"

namespace q19::cardchk::testing {

class SnapshotKeyboard final : public textui::Keyboard {
 public:
  std::deque<textui::Key> script;             // runs dry into Esc
  const textui::Screen* screen = nullptr;
  std::vector<textui::Screen> shots;           // the screen at each key wait
  std::function<void()> onWait;                // called at each key wait, before the key

  bool KeyPressed() override { return !script.empty(); }
  textui::Key ReadKey() override {
    if (screen != nullptr) shots.push_back(*screen);
    if (onWait) onWait();
    if (script.empty()) return textui::keys::kEsc;
    const textui::Key key = script.front();
    script.pop_front();
    return key;
  }
};

namespace detail {
struct RunParts {
  SnapshotKeyboard keys;
  portio::VirtualClock time;
  portio::RecordingTone tones{time};
};
}  // namespace detail

class TestConsole final : private detail::RunParts, public textui::Console {
 public:
  TestConsole() : Console(keys, time, tones, true) { keys.screen = &Screen(); }
  SnapshotKeyboard& KeyboardScript() { return keys; }
  portio::VirtualClock& VirtualClock() { return time; }
  portio::RecordingTone& RecordingTone() { return tones; }
  void Flush() override {}
  bool TerminationRequested() const override { return false; }
};

// Pre: the bus wrapper, if any, is built by the test around `emulator`.
struct CardchkRun {
  explicit CardchkRun(cardsim::CardFaults faults = {}, const Texts& texts = kEnglishTexts)
      : emulator(console.VirtualClock(), std::nullopt, std::move(faults)), texts(texts) {}

  void Keys(std::initializer_list<textui::Key> list) {
    for (const textui::Key& k : list) console.KeyboardScript().script.push_back(k);
  }
  void Keys(int count, textui::Key key) {
    for (int i = 0; i < count; ++i) console.KeyboardScript().script.push_back(key);
  }
  // Runs the whole program on `bus` (the emulator unless a test puts a layer between).
  void Run(portio::PortBus* bus = nullptr) {
    recorder.emplace(bus ? *bus : emulator, console.VirtualClock());
    TestCard card(*recorder);
    CardchkContext context{card, console, texts, console.VirtualClock()};
    RunCardchk(context);
  }

  const std::vector<textui::Screen>& Shots() { return console.KeyboardScript().shots; }
  const std::vector<portio::PortAccess>& Trace() const { return recorder->Accesses(); }
  // Row `row` of the test window's interior (screen row row + 5), columns 11 to 69.
  static std::string WindowRow(const textui::Screen& s, int row) {
    return s.RowText(row + 5).substr(10, 59);
  }

  TestConsole console;
  cardsim::EmulatedCard emulator;
  const Texts& texts;
  std::optional<portio::RecordingPortBus> recorder;
};

inline std::string Padded(std::string_view text, std::size_t width = 59) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

}  // namespace q19::cardchk::testing
