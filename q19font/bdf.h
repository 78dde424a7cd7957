// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph Bitmap Distribution Format 2.1, the bitmap fonts of X11 tools: keyword lines,
// FONTBOUNDINGBOX and the properties, then per glyph STARTCHAR, ENCODING, DWIDTH, BBX w h x y
// and BITMAP with one line of hexadecimal digits per row, ENDCHAR; ENDFONT at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q19::font {

struct BdfBox {
  int width = 0, height = 0, x = 0, y = 0;  // y: the bottom row's distance above the baseline
};

struct BdfGlyph {
  std::string name;
  long encoding = -1;  // -1: none (and the glyph unused by encoding)
  int advance = 0;     // DWIDTH x
  BdfBox box;
  std::vector<std::uint8_t> rows;  // box.height rows of (box.width + 7) / 8 bytes
};

struct BdfFont {
  std::string name;  // FONT
  BdfBox box;        // FONTBOUNDINGBOX
  int ascent = 0, descent = 0;  // FONT_ASCENT, FONT_DESCENT (from the box when absent)
  std::string registry, encoding;  // CHARSET_REGISTRY, CHARSET_ENCODING
  std::vector<BdfGlyph> glyphs;

  // ENCODING values are Unicode code points.
  bool Unicode() const;
};

bool LooksLikeBdf(std::string_view bytes);

struct BdfParse {
  std::optional<BdfFont> font;
  std::string error;  // "line N: ..." when not
};

BdfParse ParseBdf(std::string_view bytes);
std::string EncodeBdf(const BdfFont& font);

}  // namespace q19::font
