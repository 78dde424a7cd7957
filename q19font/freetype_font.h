// SPDX-License-Identifier: GPL-3.0-or-later
// X11's compiled bitmap fonts (PCF) and outline fonts (TrueType, OpenType) through FreeType:
// a PCF font's glyphs in the bounding box of them all, as its BDF source had them; an outline
// font drawn in black and white into a cell of the size asked, each glyph centred on its
// advance and standing on a common baseline.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q19font/font.h"

namespace q19::font {

// PCF ("\1fcp"), TrueType, OpenType and their collections, by their first bytes.
bool LooksLikeFreeTypeFont(std::string_view bytes);

class FreeTypeFont {
 public:
  FreeTypeFont();
  ~FreeTypeFont();
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  // Opens the font in `bytes`, which must outlive this object; an outline font is drawn into
  // `size` (8 x 16 when none is given). The error, or empty.
  std::string Open(std::string_view bytes, std::optional<Cell> size);

  bool Outline() const;
  std::string Name() const;      // the family and style
  std::string Registry() const;  // a PCF font's CHARSET_REGISTRY-ENCODING, or empty
  std::string Charset() const;   // the code page of a PCF font's codes, or empty
  bool Unicode() const;          // the codes are Unicode code points
  Cell CellOf() const;

  // Draws every glyph that has a code into `raster` (the cell's rows, cleared first) and
  // calls `glyph` with its code and whether ink fell outside the cell. A non-empty answer
  // stops the walk with that error.
  using GlyphFunction = std::function<std::string(std::uint32_t code, bool cut)>;
  std::string ForEachGlyph(std::vector<std::uint8_t>& raster, const GlyphFunction& glyph);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace q19::font
