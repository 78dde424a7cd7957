// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between gx_vga16, gx_ega and gx_cga: the screen cell and the texts that name it.
// Everything else in the converter is the same program.
#pragma once

#include <cstdint>
#include <string_view>

#include "charset/cp866.h"

namespace q19::fontconv {

struct Build {
  std::uint8_t cellWidth;        // pixels of a screen font row; 8 in every build
  std::uint8_t cellHeight;       // rows of a screen font cell
  std::string_view label;        // printed after a screen font's file name
  std::string_view title;        // the banner's first line
  std::string_view usageProgram; // usage box, line 3
  std::string_view usageCell;    // usage box, line 13
  std::string_view usageExample; // usage box, line 22
};

using charset::operator""_cp;

inline constexpr Build kVga16{
    8, 16, " (VGA 8*16)"_cp,
    "Конвертер шрифтов   LaserJet <--> Text <--> VGA (8*16)   Версия 2.00"_cp,
    "│ GX_VGA16 [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT ........ │"_cp,
    "│          (экранный шрифт 8 * 16 для VGA).     │ распознается автоматически. │"_cp,
    "│ gx_vga16  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  vga0.sfn     │"_cp,
};

inline constexpr Build kEga{
    8, 14, " (EGA)"_cp,
    "Конвертер шрифтов   LaserJet <--> Text <--> EGA   Версия 2.00"_cp,
    "│ GX_EGA [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT .......... │"_cp,
    "│          (экранный шрифт 8 * 14 для EGA).     │ распознается автоматически. │"_cp,
    "│ gx_ega  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  ega0.sfn       │"_cp,
};

inline constexpr Build kCga{
    8, 8, " (CGA)"_cp,
    "Конвертер шрифтов   LaserJet <--> Text <--> CGA   Версия 2.00"_cp,
    "│ GX_CGA [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT .......... │"_cp,
    "│          (экранный шрифт 8 * 8 для CGA).      │ распознается автоматически. │"_cp,
    "│ gx_cga  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  cga0.sfn       │"_cp,
};

inline constexpr std::size_t kUsageWidth = 79;

constexpr bool UsageLinesFit(const Build& b) {
  return b.usageProgram.size() == kUsageWidth && b.usageCell.size() == kUsageWidth &&
         b.usageExample.size() == kUsageWidth;
}
static_assert(UsageLinesFit(kVga16) && UsageLinesFit(kEga) && UsageLinesFit(kCga));

}  // namespace q19::fontconv
