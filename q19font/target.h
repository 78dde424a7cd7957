// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a target in each format. The LaserJet, text and screen forms are the
// converter's own writers on its font store, byte for byte; PSF and BDF write the cell
// formats' glyphs, each drawn into the cell as the converter's screen font writer draws:
// top-left corner on top-left corner, cut at the edges.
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
  bool unicodeTable = false;   // a PSF target gets a Unicode table
  bool gzip = false;           // the target's name ends in .gz
};

struct Target {
  std::string bytes;
  Format format = Format::Psf;
  std::size_t glyphs = 0;  // glyphs written
  std::size_t cut = 0;     // of them, larger than the cell and cut at its edges
  std::optional<Cell> cell;  // the cell formats' cell
  int psfVersion = 0;
  bool table = false;      // PSF: with a Unicode table
  bool failed = false;     // the converter's writer did not finish (no memory)
};

// The cell the cell formats use: the sources' (8 x 16 when none fixes one), the height from
// --height when given; a raw screen font is 8 pixels wide and 16, 14 or 8 high.
Cell TargetCell(const Font& font, const TargetOptions& options);

Target EncodeTarget(const Font& font, const TargetOptions& options);

// The glyphs in the order a PSF holds them: by their codes when every one is a place in a
// code page below 512 (a place no glyph has is empty), else one after the other.
std::vector<const Glyph*> PsfOrder(const Font& font);

// The pixel of the cell for a glyph, drawn from the cell's top-left corner.
inline bool CellPixel(const Glyph& g, int x, int y, const Cell& cell) {
  return x < cell.width && y < cell.height && g.Pixel(x, y);
}

}  // namespace q19::font
