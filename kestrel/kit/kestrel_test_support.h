// SPDX-License-Identifier: GPL-3.0-or-later
// For tests of kestrel: a context on a console with a key script and a virtual clock, the
// emulated card behind a recording bus, and a look at the screen at every key the program
// reads. Header only: the test programs link the card emulator, the program does not.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cardsim/chip.h"
#include "cardsim/emulated_card.h"
#include "kestrel/kit/context.h"
#include "portio/recording_bus.h"
#include "textui/console.h"

namespace q19::kestrel::testing {

// A key script. A key is typed either when the program waits for one (`Type`, `Press`:
// the program's keyboard flushes and "is a key waiting" polls do not see it), or ahead,
// while the program works (`TypeAhead`: waiting, so a poll sees it and a flush throws it
// away). The test can look at the screen before each key is handed out. Once the script
// has run dry every read gives Esc; after many such reads the console asks the program to
// end, so that a test that forgot a key fails instead of hanging.
class ProbeKeyboard final : public textui::Keyboard {
 public:
  std::function<void()> beforeRead;

  void Press(textui::Key key) { keys_.push_back({key, false}); }
  void Type(std::string_view text) {
    for (char c : text) Press(textui::keys::Character(c));
  }
  void PressAhead(textui::Key key) { keys_.push_back({key, true}); }
  void TypeAhead(std::string_view text) {
    for (char c : text) PressAhead(textui::keys::Character(c));
  }

  bool KeyPressed() override { return !keys_.empty() && keys_.front().ahead; }
  textui::Key ReadKey() override {
    if (beforeRead) beforeRead();
    if (keys_.empty()) {
      ++readsPastEnd_;
      return textui::keys::kEsc;
    }
    const textui::Key key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  std::size_t Pending() const { return keys_.size(); }
  int ReadsPastEnd() const { return readsPastEnd_; }

 private:
  struct Typed {
    textui::Key key;
    bool ahead;
  };
  std::deque<Typed> keys_;
  int readsPastEnd_ = 0;
};

namespace detail {
struct ProbeParts {
  ProbeKeyboard probeKeys;
  portio::VirtualClock probeTime;
  portio::SilentTone probeTone;
};
}  // namespace detail

class ProbeConsole final : private detail::ProbeParts, public textui::Console {
 public:
  static constexpr int kReadsPastEndLimit = 100;

  explicit ProbeConsole(bool colour) : Console(probeKeys, probeTime, probeTone, colour) {}
  ProbeKeyboard& Probe() { return probeKeys; }
  portio::VirtualClock& VirtualClock() { return probeTime; }
  void Flush() override {}
  bool TerminationRequested() const override {
    return terminate_ || probeKeys.ReadsPastEnd() > kReadsPastEndLimit;
  }
  void RequestTermination() { terminate_ = true; }

 private:
  bool terminate_ = false;
};

struct TestSetup {
  bool colour = true;
  std::uint8_t chipIndex = Chip2764;
  std::optional<cardsim::ChipKind> socket = cardsim::ChipKind::k2764;  // none: empty socket
  std::vector<std::uint8_t> image;  // the chip's contents (erased when short)
  cardsim::CardFaults faults;

  TestSetup& Monochrome() {
    colour = false;
    return *this;
  }
  // The chip type chosen in kestrel and the chip in the emulated socket.
  TestSetup& Chip(std::uint8_t index, std::optional<cardsim::ChipKind> kind) {
    chipIndex = index;
    socket = kind;
    return *this;
  }
  // Only the chip type chosen in kestrel; the socket keeps its chip.
  TestSetup& ChipType(std::uint8_t index) {
    chipIndex = index;
    return *this;
  }
  TestSetup& Contents(std::vector<std::uint8_t> bytes) {
    image = std::move(bytes);
    return *this;
  }
  TestSetup& NoCard() {
    faults.noCard = true;
    return *this;
  }
};

// Everything a command needs, ready to run: the buffer allocated, the display chosen.
struct TestKestrel {
  explicit TestKestrel(const TestSetup& setup = {})
      : console(setup.colour),
        card(console.VirtualClock(),
             setup.socket ? std::optional<cardsim::Chip>(cardsim::Chip(*setup.socket, setup.image, 1))
                          : std::nullopt,
             setup.faults),
        bus(card, console.VirtualClock()),
        ctx(console, bus, RunOptions{}) {
    card.KeepPulses();
    ctx.dataBuffer = DataBuffer::AllocateBuffer();
    ChooseDisplay(ctx, setup.colour);
    SetChipIndex(ctx, setup.chipIndex);
    ctx.Is8751 = setup.chipIndex == Chip8751;
  }

  ProbeKeyboard& Keys() { return console.Probe(); }
  void Type(std::string_view text) { Keys().Type(text); }
  void Press(textui::Key key) { Keys().Press(key); }
  void TypeAhead(std::string_view text) { Keys().TypeAhead(text); }
  // Calls `look` with the screen before every key the program reads.
  void OnKey(std::function<void(const textui::Screen&)> look) {
    console.Probe().beforeRead = [this, look = std::move(look)] { look(console.Screen()); };
  }
  const textui::Screen& Screen() { return console.Screen(); }

  ProbeConsole console;
  cardsim::EmulatedCard card;
  portio::RecordingPortBus bus;
  KestrelContext ctx;
};

}  // namespace q19::kestrel::testing
