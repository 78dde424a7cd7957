// SPDX-License-Identifier: GPL-3.0-or-later
// q19font's font: the converter's font store, filled from the sources in order and merged as
// the converter merges them, and the character cell the glyphs are drawn into for the cell
// formats (screen fonts, PSF, BDF).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "fontconv/font_store.h"

namespace q19::font {

enum class Format { LaserJet, Text, Screen, Psf, Bdf };

// "LaserJet", "text", "screen", "PSF", "BDF".
std::string_view FormatName(Format format);

struct Cell {
  int width = 8;
  int height = 16;
  int ascent = 12;  // rows from the top of the cell to the baseline
  bool operator==(const Cell&) const = default;
};

// The usual baseline of a console cell: a quarter of it below.
Cell ConsoleCell(int width, int height);

struct Font {
  fontconv::FontStore store;
  std::optional<Cell> cell;  // the cell of the last source that fixes one
  std::size_t sources = 0;
};

}  // namespace q19::font
