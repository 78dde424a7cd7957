// SPDX-License-Identifier: GPL-3.0-or-later
// The self-test's own operations on the card's registers. Unlike the programmer, the
// self-test issues only its mode words and the PortC write of a PortC bit change twice;
// every other access happens once.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "portio/port_bus.h"

namespace q19::cardchk {

// 8255 mode words (all groups in mode 0).
inline constexpr std::uint8_t kModeAllInput = 0x9B;   // A, B, C input
inline constexpr std::uint8_t kModeReadData = 0x82;   // A, C output; B input
inline constexpr std::uint8_t kModeWriteData = 0x80;  // A, B, C output

// PortC bits.
inline constexpr std::uint8_t kStrobeAddressLow = 0x01;   // load pulse of the address low latch
inline constexpr std::uint8_t kStrobeAddressHigh = 0x02;  // load pulse of the address high latch
inline constexpr std::uint8_t kStrobeControl = 0x04;      // load pulse of the control latch
inline constexpr std::uint8_t kOutputEnableLine = 0x08;   // 1 = chip outputs off
inline constexpr std::uint8_t kProgramLine = 0x20;        // 1 = inactive
inline constexpr std::uint8_t kVppSwitch = 0x40;          // 1 = programming voltage applied
inline constexpr std::uint8_t kAddressLine16 = 0x80;      // chip address bit 16

// Control latch bits.
inline constexpr std::uint8_t kVccOnBit = 0x08;
inline constexpr std::uint8_t kVcc6VBit = 0x10;        // with kVccOnBit: 6 V instead of 5 V
inline constexpr std::uint8_t kChipEnableLine = 0x80;  // 1 = chip deselected

// Chip type indices the sequence uses, and the socket code of each (index 3, the 27128,
// shares the 2764's wiring).
enum TestChip : std::uint8_t { k2716 = 0, k2732 = 1, k2764 = 2, k27128 = 3, k27256 = 4, k27512 = 5, k271001 = 6 };
inline constexpr std::uint8_t kSocketCode[7] = {1, 2, 3, 3, 4, 5, 6};

// VppLevel bits by level index: 12.5 V, 21 V, 25 V.
inline constexpr std::uint8_t kVppLevelBits[3] = {0x40, 0x20, 0x60};

class TestCard {
 public:
  explicit TestCard(portio::PortBus& bus) : bus_(bus) {}
  TestCard(const TestCard&) = delete;
  TestCard& operator=(const TestCard&) = delete;

  void SetPortCBits(std::uint8_t mask);
  void ClearPortCBits(std::uint8_t mask);
  void SetControlBits(std::uint8_t mask);
  void ClearControlBits(std::uint8_t mask);

  // Vcc off, mode 0x82, all three latches and PortC cleared, both images 0.
  void ResetTestCard();
  // Adds the socket code of TestChipType to the control image and loads the latch.
  void LoadTestSocketCode();
  void TestVccOn(int volts);  // 5 or 6; no wait
  void TestVppOn(int level);  // level index 0..2; sets the level and the VppSwitch
  // Leaves the chip-enable line and AddressLine16 alone.
  void LatchTestAddress(std::uint16_t address);
  void ReadAllPorts();
  void WriteAllPorts(std::uint8_t a, std::uint8_t b, std::uint8_t c);

  void WriteMode(std::uint8_t mode);  // twice
  void Write(std::uint16_t port, std::uint8_t value) { Out(port, value); }
  std::uint8_t Read(std::uint16_t port) { return bus_.In(port); }

  // True when nothing has been written since the last ResetTestCard.
  bool IsReset() const { return reset_; }

  // A stop of the process (Ctrl-Z): the card is reset (the programming voltage off first),
  // `stopped` runs (the process stops inside it until continued), and then every write
  // since the last ResetTestCard is sent again, so the step the check was at has its
  // voltages and lines back. A card that is reset sees no access.
  void Suspend(const std::function<void()>& stopped);

  std::uint8_t PortCImage = 0;   // what PortC holds between strobes
  std::uint8_t ControlImage = 0;  // what the control latch was last loaded with
  std::uint8_t TestChipType = k2716;
  std::uint8_t ValueA = 0, ValueB = 0, ValueC = 0;  // last ReadAllPorts

 private:
  void Out(std::uint16_t port, std::uint8_t value);
  void LoadControlLatch();
  void PulsePortC(std::uint8_t strobe);

  portio::PortBus& bus_;
  bool reset_ = false;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> sinceReset_;  // writes since the last reset
};

// Resets the card when it goes out of scope, whatever way the program leaves.
class CardResetGuard {
 public:
  explicit CardResetGuard(TestCard& card) : card_(card) {}
  ~CardResetGuard() {
    if (!card_.IsReset()) card_.ResetTestCard();
  }
  CardResetGuard(const CardResetGuard&) = delete;
  CardResetGuard& operator=(const CardResetGuard&) = delete;

 private:
  TestCard& card_;
};

}  // namespace q19::cardchk
