// SPDX-License-Identifier: GPL-3.0-or-later
// PC Screen Fonts, what the Linux console loads (setfont). PSF1: a 4-byte header (36 04,
// mode, bytes per glyph), 256 or 512 glyphs of 8 pixels' width. PSF2: a 32-byte header of
// little-endian words (magic 72 B5 4A 86, version 0, header size, flags, glyph count, bytes
// per glyph, height, width), then the glyphs. Rows are padded to whole bytes, the leftmost
// pixel in the high bit. A Unicode table may follow: per glyph its code points, then any
// sequences (each after a start mark), then an end mark; PSF1 in 16-bit little-endian units
// (start FFFE, end FFFF), PSF2 in UTF-8 (start FE, end FF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q19font/font.h"

namespace q19::font {

struct PsfFont {
  int version = 2;              // 1 or 2
  std::size_t width = 8;
  std::size_t height = 16;
  std::size_t count = 0;        // glyphs in the file
  std::vector<std::uint8_t> bitmaps;               // count * BytesPerGlyph()
  std::optional<std::vector<GlyphUnicode>> table;  // one entry per glyph when present

  std::size_t RowBytes() const { return (width + 7) / 8; }
  std::size_t BytesPerGlyph() const { return RowBytes() * height; }
  const std::uint8_t* Glyph(std::size_t index) const { return bitmaps.data() + index * BytesPerGlyph(); }
  bool Pixel(std::size_t index, std::size_t x, std::size_t y) const {
    return (Glyph(index)[y * RowBytes() + x / 8] & (0x80u >> (x % 8))) != 0;
  }
};

bool LooksLikePsf(std::string_view bytes);

struct PsfParse {
  std::optional<PsfFont> font;
  std::string error;  // why not, for "NAME: ..."
};

// Any bytes: a font or the reason it is none.
PsfParse ParsePsf(std::string_view bytes);

// PSF1 needs 8 pixels' width and 256 or 512 glyphs; the caller chooses.
std::string EncodePsf(const PsfFont& font);

// The same with the table given apart, one entry (or none, for an empty one) per glyph: a font
// of many thousands of glyphs need not copy its characters into a table of its own.
std::string EncodePsf(const PsfFont& font, const std::vector<const GlyphUnicode*>& table);

}  // namespace q19::font
