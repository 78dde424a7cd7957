// SPDX-License-Identifier: GPL-3.0-or-later
// For the chip command tests: kestrel's context over the emulated card, on virtual time,
// with a keyboard whose keys can arrive in the middle of chip work and which keeps the
// screen as it stood at every key read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/emulated_card.h"
#include "charset/cp866.h"
#include "chipio/chip_types.h"
#include "datafile/data_buffer.h"
#include "kestrel/kit/context.h"
#include "portio/clock.h"
#include "portio/tone.h"
#include "textui/console.h"

namespace q19::kestrel::testing {

// Keys as a user gives them: some waiting from the start, some arriving after a number of
// polls or chip byte reads. Every key read keeps a copy of the screen.
class ArrivingKeyboard final : public textui::Keyboard {
 public:
  // The screen whose picture each key read keeps.
  void Watch(const textui::Screen& screen) { screen_ = &screen; }

  void Push(textui::Key key) { waiting_.push_back(key); }
  void Type(std::string_view text) {
    for (char c : text) Push(textui::keys::Character(c));
  }
  // Counts key reads with nothing left to give and pass loops stopped for want of a key.
  // The key becomes waiting once `polls` more polls have found none.
  void ArriveAfterPolls(long polls, textui::Key key) { byPolls_.push_back({polls_ + polls, key}); }
  // The key becomes waiting once the chip has had `reads` more byte reads.
  void ArriveAfterReads(long reads, textui::Key key) { byReads_.push_back({reads_ + reads, key}); }
  // The key becomes waiting at the first poll or read that finds `condition` true.
  void ArriveWhen(std::function<bool()> condition, textui::Key key) {
    byCondition_.push_back({std::move(condition), key});
  }
  long ChipReads() const { return reads_; }
  void ChipByteRead() {
    ++reads_;
    Release(byReads_, reads_);
  }

  bool KeyPressed() override {
    if (waiting_.empty()) {
      ++polls_;
      Release(byPolls_, polls_);
      ReleaseByCondition();
    }
    // A script that ran dry must not leave a pass loop running for ever.
    if (waiting_.empty() && Pending() == 0 && ++idlePolls_ > kMaxIdlePolls) {
      idlePolls_ = 0;
      ++readsPastEnd_;
      waiting_.push_back(textui::keys::kEsc);
    }
    return !waiting_.empty();
  }
  textui::Key ReadKey() override {
    if (screen_ != nullptr) screensAtRead_.push_back(*screen_);
    if (waiting_.empty()) ReleaseByCondition();
    if (waiting_.empty() && !byPolls_.empty()) {  // a wait for a key lasts until it comes
      waiting_.push_back(byPolls_.front().key);
      byPolls_.erase(byPolls_.begin());
    }
    if (waiting_.empty()) {
      ++readsPastEnd_;
      return textui::keys::kEsc;
    }
    textui::Key key = waiting_.front();
    waiting_.pop_front();
    return key;
  }

  std::size_t Pending() const {
    return waiting_.size() + byPolls_.size() + byReads_.size() + byCondition_.size();
  }
  int ReadsPastEnd() const { return readsPastEnd_; }
  // The screen at each key read, in order.
  const std::vector<textui::Screen>& ScreensAtRead() const { return screensAtRead_; }

 private:
  struct Arrival {
    long at;
    textui::Key key;
  };
  void ReleaseByCondition() {
    for (auto it = byCondition_.begin(); it != byCondition_.end(); ++it) {
      if (it->condition()) {
        waiting_.push_back(it->key);
        byCondition_.erase(it);
        return;
      }
    }
  }
  void Release(std::vector<Arrival>& arrivals, long now) {
    for (auto it = arrivals.begin(); it != arrivals.end();) {
      if (it->at <= now) {
        waiting_.push_back(it->key);
        it = arrivals.erase(it);
      } else {
        ++it;
      }
    }
  }

  const textui::Screen* screen_ = nullptr;
  std::deque<textui::Key> waiting_;
  std::vector<Arrival> byPolls_;
  std::vector<Arrival> byReads_;
  struct Conditional {
    std::function<bool()> condition;
    textui::Key key;
  };
  std::vector<Conditional> byCondition_;
  static constexpr long kMaxIdlePolls = 4'000'000;
  long idlePolls_ = 0;
  long polls_ = 0;
  long reads_ = 0;
  int readsPastEnd_ = 0;
  std::vector<textui::Screen> screensAtRead_;
};

namespace detail {
struct TestConsoleParts {
  portio::VirtualClock virtualTime;
  portio::SilentTone silence;
  ArrivingKeyboard keys;
};
}  // namespace detail

class ChipTestConsole final : private detail::TestConsoleParts, public textui::Console {
 public:
  explicit ChipTestConsole(bool colour) : textui::Console(keys, virtualTime, silence, colour) {
    keys.Watch(Screen());
  }
  ArrivingKeyboard& Keyboard() { return keys; }
  portio::VirtualClock& VirtualClock() { return virtualTime; }
  void Flush() override {}
  bool TerminationRequested() const override { return false; }
};

// The emulated card under a bus that tells the keyboard of every chip byte read (two
// PortB inputs) and lets a test look at each access.
class WatchedBus final : public portio::PortBus {
 public:
  WatchedBus(portio::PortBus& inner, ArrivingKeyboard& keys) : inner_(inner), keys_(keys) {}
  std::uint8_t In(std::uint16_t port) override {
    const std::uint8_t value = inner_.In(port);
    if (port == portio::kPortB && (++portBInputs_ % 2) == 0) keys_.ChipByteRead();
    if (onAccess) onAccess(port, false, value);
    return value;
  }
  void Out(std::uint16_t port, std::uint8_t value) override {
    inner_.Out(port, value);
    if (onAccess) onAccess(port, true, value);
  }
  std::function<void(std::uint16_t port, bool out, std::uint8_t value)> onAccess;

 private:
  portio::PortBus& inner_;
  ArrivingKeyboard& keys_;
  long portBInputs_ = 0;
};

// The emulator's kind for each chip type, in menu order.
inline cardsim::ChipKind KindOf(std::uint8_t chipIndex) {
  constexpr cardsim::ChipKind kinds[ChipTypeCount] = {
      cardsim::ChipKind::k2716,   cardsim::ChipKind::k2732,  cardsim::ChipKind::k2764,
      cardsim::ChipKind::k27128,  cardsim::ChipKind::k27256, cardsim::ChipKind::k27512,
      cardsim::ChipKind::k271001, cardsim::ChipKind::k8751,  cardsim::ChipKind::k8755A};
  return kinds[chipIndex];
}

// The VppIndex of the voltage the chip's datasheet asks for.
inline std::uint8_t VppIndexFor(std::uint8_t chipIndex) {
  switch (cardsim::KindInfo(KindOf(chipIndex)).vpp) {
    case cardsim::Vpp::V21: return 1;
    case cardsim::Vpp::V25: return 2;
    default: return 0;
  }
}

// kestrel's context with a chip of the selected type in the emulated socket.
struct ChipRig {
  // `socket`: the chip in the emulated socket when it is not the type's own kind (the
  // 2764A in a 2764's place).
  explicit ChipRig(std::uint8_t chipIndex, std::vector<std::uint8_t> image = {},
                   cardsim::CardFaults faults = {}, bool colour = true,
                   std::optional<cardsim::ChipKind> socket = std::nullopt)
      : console(colour),
        card(console.VirtualClock(),
             cardsim::Chip(socket.value_or(KindOf(chipIndex)), std::move(image), 7), std::move(faults)),
        bus(card, console.Keyboard()),
        ctx(console, bus, RunOptions{}) {
    card.KeepPulses();
    ctx.dataBuffer = DataBuffer::AllocateBuffer();
    SetChipIndex(ctx, chipIndex);
    ctx.Is8751 = chipIndex == Chip8751;
    ChooseDisplay(ctx, colour);
    ctx.card.CardIdle();  // as the main loop leaves it before every choice
  }

  ArrivingKeyboard& Keys() { return console.Keyboard(); }
  cardsim::Chip& Chip() { return *card.SocketChip(); }
  const std::vector<cardsim::PulseRecord>& Pulses() const { return card.Pulses(); }
  const textui::Screen& Screen() { return console.Screen(); }
  // The screen at the last key read: the command's last look before it closed up.
  const textui::Screen& LastScreen() { return Keys().ScreensAtRead().back(); }

  ChipTestConsole console;
  cardsim::EmulatedCard card;
  WatchedBus bus;
  KestrelContext ctx;

};

// A key that stops the comparison at the end of a write after `passes` complete passes of
// `length` bytes: it arrives once the compare window is up and the passes are read.
inline void StopComparisonAfter(ChipRig& rig, long passes, std::int32_t length,
                                textui::Key key = textui::keys::kEsc) {
  auto start = std::make_shared<long>(-1);
  rig.Keys().ArriveWhen(
      [&rig, start, passes, length] {
        if (*start < 0) {
          if (rig.Screen().Cell(11, 22).ch != 0xD5) return false;  // the compare window's corner
          *start = rig.Keys().ChipReads();
        }
        return rig.Keys().ChipReads() >= *start + passes * length;
      },
      key);
}

// `length` characters of a screen row from `column`, as CP866 bytes.
inline std::string ScreenText(const textui::Screen& screen, int row, int column, int length) {
  return screen.RowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
}

// The filled cells of the progress bar (screen row 15, columns 3 to 78).
inline int FilledCells(const textui::Screen& screen) {
  int cells = 0;
  for (int column = 3; column <= 78; ++column) cells += screen.Cell(15, column).ch == 0xB2;
  return cells;
}

// Bytes of a kind's image that differ from their neighbours; the 8751's lock cell erased.
inline std::vector<std::uint8_t> RandomImage(std::uint8_t chipIndex, std::uint32_t seed) {
  const cardsim::ChipKind kind = KindOf(chipIndex);
  std::vector<std::uint8_t> bytes(cardsim::ImageSize(kind), 0xFF);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::uint32_t i = 0; i < cardsim::KindInfo(kind).size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<std::uint8_t>(x >> 11);
  }
  return bytes;
}

// The first `count` of `bytes` into the buffer from address 0. Pre: count <= bytes.size().
inline void LoadBuffer(ChipRig& rig, const std::vector<std::uint8_t>& bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) rig.ctx.Buffer().PutBufferByte(static_cast<std::int32_t>(i), bytes[i]);
}
inline void LoadBuffer(ChipRig& rig, const std::vector<std::uint8_t>& bytes) { LoadBuffer(rig, bytes, bytes.size()); }

}  // namespace q19::kestrel::testing
