// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel's texts for the chip types: the chip type submenu and the name on the status line
// and in window titles. One row per row of the engine's ChipTypeTable, in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "chipio/chip_types.h"

namespace q19::kestrel {

struct ChipTypeTexts {
  std::string_view menuEntry;  // item of the chip type submenu
  std::string_view helpLine;
  std::string_view name;       // status line and window titles, up to 7 characters
};

inline constexpr std::array<ChipTypeTexts, 9> ChipTypeTextTable = {{
    {"1. 2716", " 2K x 8", " i2716 "},
    {"2. 2732", " 4K x 8", " i2732 "},
    {"3. 2764", " 8K x 8", " i2764 "},
    {"4. 27128", " 16K x 8", "i27128 "},
    {"5. 27256", " 32K x 8", "i27256 "},
    {"6. 27512", " 64K x 8", "i27512 "},
    {"7. 271001", " 128K x 8", "i271001"},
    {"8. 8751", " Single chip computer with 4K EPROM", "i8751"},
    {"9. 8755A", " 2K x 8 EPROM with I/O ports", "i8755A "},
}};
static_assert(ChipTypeTextTable.size() == chipio::ChipTypeCount,
              "one row of texts for every chip type of the engine");

// Pre: index < ChipTypeCount.
constexpr const ChipTypeTexts& ChipTextsAt(std::uint8_t index) { return ChipTypeTextTable[index]; }

}  // namespace q19::kestrel
