// SPDX-License-Identifier: GPL-3.0-or-later
// The level class of each of the 32 socket pins, from the card lines and the socket code,
// as the card wires them for the chip kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cardsim/card_lines.h"

namespace q19::cardsim {

// Same order as the self-test's legend, with Unknown for pins the wiring does not state.
enum class PinLevel : std::uint8_t {
  LevelLow,      // logical 0 (also a switched-off supply)
  LevelHigh,     // logical 1
  LevelVcc5,
  LevelVcc6,
  LevelVpp12,    // 12.5 V
  LevelVpp21,
  LevelVpp25,
  LevelUnknown,  // not wired for this socket code, or no known level
};

enum class SupplyState : std::uint8_t { Normal, Dead, Wrong };

inline constexpr std::size_t kSocketPins = 32;
using SocketPins = std::array<PinLevel, kSocketPins>;  // [0] is pin 1

// `dataLines` is what the chip's data lines carry (PortB's pins).
SocketPins SocketPinLevels(const CardLines& lines, std::uint8_t dataLines, SupplyState supply);
std::string_view PinLevelName(PinLevel level);

}  // namespace q19::cardsim
