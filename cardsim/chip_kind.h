// SPDX-License-Identifier: GPL-3.0-or-later
// The chips the emulated socket can hold, as one table: size, socket code, pulse line and
// the programming voltage each kind's datasheet asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace q19::cardsim {

enum class ChipKind : std::uint8_t {
  k2716, k2732, k2764, k2764A, k27128, k27128A, k27256, k27512, k271001, k8751, k8755A,
};

// Where the chip takes its programming pulse (always with VppSwitch on).
enum class PulseLine : std::uint8_t {
  ChipEnableHigh,  // ChipEnableLine high, outputs off
  ChipEnableLow,   // ChipEnableLine low, outputs off
  ProgramLow,      // ProgramLine low with the chip selected, outputs off
  Cycle8755,       // the 8755A's cycle: VppSwitch on while ProgramLine is high
};

// A programming voltage, in rising order (None: no VppLevel selected).
enum class Vpp : std::uint8_t { None, V12_5, V21, V25 };

struct ChipKindInfo {
  ChipKind kind;
  std::string_view name;    // as --socket names it
  std::uint32_t size;       // bytes of memory
  std::uint8_t socketCode;  // the ControlLatch code that wires the socket for it
  PulseLine pulseLine;
  Vpp vpp;                  // the voltage it programs at; a higher one damages it
};

const ChipKindInfo& KindInfo(ChipKind kind);
std::span<const ChipKindInfo> AllChipKinds();
// Case-insensitive ("2764a" is the 2764A); nothing for an unknown name.
std::optional<ChipKind> FindChipKind(std::string_view name);

// The 8751 keeps its lock cell one past its program memory; programming it makes the
// memory read 0xFF.
inline constexpr std::uint32_t k8751LockAddress = 0x1000;
// Bytes of the chip's image: its memory, and for the 8751 the lock cell after it.
std::uint32_t ImageSize(ChipKind kind);

// The voltage that ControlLatch's VppLevel bits (0x60) select.
Vpp VppFromControl(std::uint8_t controlLatch);
std::string_view VppName(Vpp vpp);  // "12.5 V", "21 V", "25 V", "no"

}  // namespace q19::cardsim
