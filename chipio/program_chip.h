// SPDX-License-Identifier: GPL-3.0-or-later
// Programming one byte: the pulse series and verify of the 27xx and 8751 family, and the
// single cycle of the 8755A.
#pragma once

#include <cstdint>

#include "chipio/card_ports.h"
#include "chipio/chip_types.h"

namespace q19::chipio {

enum class ProgramResult : std::uint8_t {
  ProgramOk = 0,           // the byte reads back as the value
  ProgramNotVerified = 1,  // it does not, but every 1 of the value is still 1 in the chip
  ProgramBitsBlocked = 2,  // the chip holds a 0 where the value has a 1 (needs erasing)
};

inline constexpr unsigned MaxProgramPulses = 25;  // 1 ms pulses before giving up
inline constexpr unsigned OverprogramFactor = 3;  // the 2716 and 2732: 3 x n ms after the series

// A 0 in the chip under a 1 of the value: only erasing turns that bit back.
constexpr bool BitsBlocked(std::uint8_t value, std::uint8_t chipByte) {
  return (value & static_cast<std::uint8_t>(~chipByte)) != 0;
}

// What one ProgramChipByte took and found.
struct ByteProgramming {
  unsigned pulses = 0;       // 1 ms pulses of the series (the 8755A: its one cycle, or none)
  std::uint8_t chipByte = 0;  // the last read-back
  unsigned overprogramMs = 0;  // the 2716 and 2732: the overprogram pulse after the series
};

// Pre: the chip is powered (PowerUp) and the programming voltage chosen.
ProgramResult ProgramChipByte(CardPorts& card, const ChipTypeEntry& chip, std::int32_t address,
                              std::uint8_t value, ByteProgramming* report = nullptr);

}  // namespace q19::chipio
