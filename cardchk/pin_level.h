// SPDX-License-Identifier: GPL-3.0-or-later
// The voltage classes the check asks the user to measure, each with its screen colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace q19::cardchk {

enum class PinLevel : std::uint8_t {
  LevelLow,    // logical 0
  LevelHigh,   // logical 1
  LevelVcc5,   // supply at 5 V
  LevelVcc6,   // supply at 6 V
  LevelVpp12,  // programming voltage 12.5 V
  LevelVpp21,  // programming voltage 21 V
  LevelVpp25,  // programming voltage 25 V
};

inline constexpr std::size_t kLevelCount = 7;
static_assert(kLevelCount == static_cast<std::size_t>(PinLevel::LevelVpp25) + 1, "kLevelCount counts every PinLevel");

// Legend order is enum order.
inline constexpr std::array<std::uint8_t, kLevelCount> kLevelAttr = {0x2F, 0x1E, 0x3F, 0x39,
                                                                     0x4F, 0x49, 0x4A};

constexpr std::uint8_t LevelAttr(PinLevel level) {
  return kLevelAttr[static_cast<std::size_t>(level)];
}

}  // namespace q19::cardchk
