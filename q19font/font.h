// SPDX-License-Identifier: GPL-3.0-or-later
// q19font's font: the glyphs of the cell formats (PSF, BDF, PCF, outline fonts, pictures), any
// number of them, each with its code, the characters it stands for and its raster; beside them
// the converter's font store, codes 0 to 255, which its own formats read and write. Sources
// are read in order and merged as the converter merges them: a later glyph replaces an earlier
// one of the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontconv/font_store.h"

namespace q19::font {

enum class Format { LaserJet, Text, Screen, Psf, Bdf, Pcf, Outline };

// "LaserJet", "text", "screen", "PSF", "BDF", "PCF", "outline".
std::string_view FormatName(Format format);

// A glyph for every code point Unicode has: no font holds more, and a header asking for more
// is refused before anything is allocated.
inline constexpr std::size_t kMaxGlyphs = 0x110000;

struct Cell {
  int width = 8;
  int height = 16;
  int ascent = 12;  // rows above the baseline, from the top of the cell
  bool operator==(const Cell&) const = default;
};

// The usual baseline of a console cell: a quarter of it below.
Cell ConsoleCell(int width, int height);

// The characters one glyph stands for: single code points, and sequences (a letter and its
// accents), as a PSF Unicode table holds them.
struct GlyphUnicode {
  std::u32string singles;
  std::vector<std::u32string> sequences;
  bool empty() const { return singles.empty() && sequences.empty(); }
  bool operator==(const GlyphUnicode&) const = default;
};

struct Glyph {
  std::uint32_t code = 0;  // a PSF's position, a BDF's ENCODING, the converter's code
  GlyphUnicode unicode;
  bool byPosition = true;  // the code is a place in a code page (false: a Unicode code point)
  int width = 0, height = 0;       // the raster, drawn from the cell's top-left corner
  std::vector<std::uint8_t> rows;  // height rows of (width + 7) / 8 bytes, high bit leftmost

  std::size_t RowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  bool Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (rows[static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) / 8] & (0x80u >> (x % 8))) != 0;
  }
};

struct Font {
  // The cell formats' glyphs, in the order they are written; in blocks, so that a font of
  // many thousands grows without a copy of them all.
  std::deque<Glyph> glyphs;
  fontconv::FontStore store;       // the converter's formats: codes 0 to 255 and the descriptor
  std::optional<Cell> cell;        // the cell of the last source that fixes one
  bool ownUnicode = false;         // a source named its characters (not a code page for it)
  std::size_t sources = 0;
};

}  // namespace q19::font
