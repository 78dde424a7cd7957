// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of a font (PNG, through libpng): its glyphs in a grid of 16 to a row, each cell
// drawn at an integer scale on a grey ground in a white page, with the glyph's code above it
// in hexadecimal and, for a glyph whose code is a place in a code page, the character it
// stands for as U+XXXX.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "q19font/font.h"

namespace q19::font {

inline constexpr std::uint32_t kPictureInk = 0x000000;     // a glyph's pixels
inline constexpr std::uint32_t kPictureCell = 0xE4E4E4;    // the cell around them
inline constexpr std::uint32_t kPicturePage = 0xFFFFFF;
inline constexpr std::uint32_t kPictureCode = 0x505050;    // the code above a glyph
inline constexpr std::uint32_t kPictureChar = 0x2050A0;    // its character

// Where everything lies in the picture, so that a reader can find each glyph.
struct PictureLayout {
  int columns = 16, rows = 0;
  int scale = 2;                // pixels of the picture per pixel of a glyph
  int tileWidth = 0, tileHeight = 0;
  int labelHeight = 0;          // above the glyph, in each tile
  int width = 0, height = 0;    // of the picture
  static constexpr int kPad = 6;

  // The top-left pixel of glyph `index`'s cell.
  int CellX(std::size_t index) const { return kPad + static_cast<int>(index % columns) * (tileWidth + kPad); }
  int CellY(std::size_t index) const {
    return kPad + static_cast<int>(index / columns) * (tileHeight + kPad) + labelHeight;
  }
};

PictureLayout LayOutPicture(const std::vector<const Glyph*>& glyphs, const Cell& cell, int scale);

// The scale `show --png` takes when none is asked: a cell of about 48 pixels' height.
int DefaultScale(const Cell& cell);

struct Picture {
  std::string png;    // the file's bytes
  std::string error;  // why there is none
};

Picture DrawPicture(const std::vector<const Glyph*>& glyphs, const Cell& cell, int scale);

}  // namespace q19::font
