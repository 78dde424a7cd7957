// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph Bitmap Distribution Format 2.1, the bitmap fonts of X11 tools: keyword lines,
// FONTBOUNDINGBOX and the properties, then per glyph STARTCHAR, ENCODING, DWIDTH, BBX w h x y
// and BITMAP with one line of hexadecimal digits per row, ENDCHAR; ENDFONT at the end.
// ENCODING is the code in the font's CHARSET_REGISTRY and CHARSET_ENCODING; "ENCODING -1 N"
// is code N outside it. A glyph that stands for more characters than its ENCODING (a PSF
// glyph's several code points and sequences) lists them all in a comment of its own, which
// other tools read over: "COMMENT Unicode U+0041 U+0410 U+0041+U+030A".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q19font/font.h"

namespace q19::font {

struct BdfBox {
  int width = 0, height = 0, x = 0, y = 0;  // y: the bottom row's distance above the baseline
};

struct BdfGlyph {
  std::string name;
  long encoding = -1;  // -1: none
  long other = -1;     // "ENCODING -1 N": N, a code outside the registry
  int advance = 0;     // DWIDTH x
  BdfBox box;
  std::vector<std::uint8_t> rows;        // box.height rows of (box.width + 7) / 8 bytes
  std::optional<GlyphUnicode> unicode;   // from the glyph's "COMMENT Unicode" line
};

struct BdfHeader {
  std::string name;  // FONT
  BdfBox box;        // FONTBOUNDINGBOX
  int ascent = 0, descent = 0;  // FONT_ASCENT, FONT_DESCENT (from the box when absent)
  std::string registry, encoding;  // CHARSET_REGISTRY, CHARSET_ENCODING

  // ENCODING values are Unicode code points.
  bool Unicode() const;
};

struct BdfFont : BdfHeader {
  std::vector<BdfGlyph> glyphs;
};

bool LooksLikeBdf(std::string_view bytes);

// Where the parser takes its lines from: the text in memory, or a file read in pieces.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its end (LF or CR LF); false at the end of the text.
  virtual bool Next(std::string_view& line) = 0;
  // Why the text ended early (a read error), or empty.
  virtual std::string Error() const { return {}; }
};

class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) override;

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Called with every glyph as it is parsed, the header complete; the glyph may be moved from.
// A non-empty answer stops the parse with that error.
using BdfGlyphSink = std::function<std::string(const BdfHeader&, BdfGlyph&)>;

// Parses the whole font, one glyph at a time into `sink`; "line N: ..." when it is none.
std::string ReadBdf(LineSource& lines, BdfHeader& header, const BdfGlyphSink& sink);

struct BdfParse {
  std::optional<BdfFont> font;
  std::string error;  // "line N: ..." when not
};

// The whole font with its glyphs in memory.
BdfParse ParseBdf(std::string_view bytes);
std::string EncodeBdf(const BdfFont& font);

}  // namespace q19::font
