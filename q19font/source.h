// SPDX-License-Identifier: GPL-3.0-or-later
// One source read into the font: its format told by its content (gzip, PSF, BDF, then the
// converter's LaserJet and text forms, else a raw screen font told by its size), and what it
// held, as values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fontconv/report.h"
#include "q19font/font.h"

namespace q19::font {

// What one source held.
struct SourceInfo {
  Format format = Format::Screen;
  bool compressed = false;      // gzip
  std::size_t inFile = 0;       // glyphs (PSF, BDF) or characters the file holds
  std::size_t stored = 0;       // glyphs that went into the font
  std::size_t outside = 0;      // glyphs without a place among the codes 0 to 255
  std::size_t cut = 0;          // BDF glyphs reaching beyond the font's bounding box
  std::optional<Cell> cell;     // fixed by the format (screen, PSF, BDF)
  fontconv::ReadReport report;  // LaserJet, text and screen fonts: the converter's report
  int psfVersion = 0;
  bool unicodeTable = false;
  std::size_t sequences = 0;    // sequences in the Unicode table
  std::string bdfName, bdfRegistry;
};

struct SourceResult {
  bool ok = false;
  std::string error;  // why the source cannot be read
  SourceInfo info;
};

// Reads one source's bytes into the font. `height` is --height: it tells a raw screen font's
// cell when the file's size does not.
SourceResult ReadSource(Font& font, std::string_view bytes, std::optional<int> height);

// An English line for a character the converter's readers skipped.
std::string DescribeEvent(const fontconv::CharacterEvent& event);

}  // namespace q19::font
