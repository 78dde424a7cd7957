// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a target in each format. The LaserJet, text and screen forms are the
// converter's own writers, byte for byte; PSF and BDF draw every glyph into the cell as the
// converter's screen font writer does: top-left corner on top-left corner, cut at the edges.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "q19font/font.h"

namespace q19::font {

struct TargetOptions {
  Format format = Format::Psf;
  std::optional<int> height;   // --height: the cell's height, whatever the sources fix
  bool psf2 = false;           // --psf2
  bool unicodeCp866 = false;   // --unicode=cp866
  bool gzip = false;           // the target's name ends in .gz
};

struct Target {
  std::string bytes;
  Format format = Format::Psf;
  std::size_t glyphs = 0;  // glyphs written
  std::size_t cut = 0;     // of them, larger than the cell and cut at its edges
  std::optional<Cell> cell;  // the cell formats' cell
  int psfVersion = 0;
  bool failed = false;     // the converter's writer did not finish (no memory)
};

// The cell the cell formats use: the sources' (8 x 16 when none fixes one), the height from
// --height when given; a raw screen font is 8 pixels wide and 16, 14 or 8 high.
Cell TargetCell(const Font& font, const TargetOptions& options);

Target EncodeTarget(const Font& font, const TargetOptions& options);

// Glyphs with ink rows or columns beyond the cell.
std::size_t GlyphsLargerThan(const fontconv::FontStore& store, const Cell& cell);

// The pixel of the cell for a code, as the converter's screen font writer places the glyph.
bool CellPixel(const fontconv::FontStore& store, int code, int x, int y, const Cell& cell);

}  // namespace q19::font
