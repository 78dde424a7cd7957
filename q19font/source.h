// SPDX-License-Identifier: GPL-3.0-or-later
// One source read into the font: its format told by its content (gzip, PSF, BDF, PCF and
// outline fonts, then the converter's LaserJet and text forms, else a raw screen font told by
// its size), and what it held, as values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fontconv/report.h"
#include "q19font/bdf.h"
#include "q19font/codepage.h"
#include "q19font/font.h"

namespace q19::font {

// What one source held.
struct SourceInfo {
  Format format = Format::Screen;
  bool compressed = false;      // gzip
  std::size_t inFile = 0;       // glyphs (PSF, BDF, PCF, outline) or characters the file holds
  std::size_t stored = 0;       // glyphs that went into the font
  std::size_t outside = 0;      // glyphs without a code from 0 to 255, for the converter's formats
  std::size_t uncoded = 0;      // BDF glyphs of no code at all (ENCODING -1), left out
  std::size_t notInLayout = 0;  // glyphs of no character of --layout's page, left out
  std::size_t cut = 0;          // BDF glyphs reaching beyond the font's bounding box
  std::optional<Cell> cell;     // fixed by the format (screen, PSF, BDF, PCF, outline)
  fontconv::ReadReport report;  // LaserJet, text and screen fonts: the converter's report
  int psfVersion = 0;
  bool unicodeTable = false;    // PSF: a table; BDF, PCF, outline: characters of their own
  std::size_t sequences = 0;    // sequences in the Unicode table
  std::string name, registry;   // BDF and PCF: FONT (or the family), CHARSET_REGISTRY-ENCODING
  std::string charset;          // the page their codes were read through (BDF, PCF), or empty
};

struct SourceResult {
  bool ok = false;
  std::string error;  // why the source cannot be read
  SourceInfo info;
};

struct ReadOptions {
  std::optional<int> height;         // --height: a raw screen font's cell when its size does not tell
  std::optional<Cell> size;          // --size: the cell an outline font is drawn into
  const CodePage* codePage = nullptr;  // a source of codes only takes its characters from it
  const CodePage* layout = nullptr;    // --layout: only glyphs of its characters are kept
  bool keepGlyphs = true;            // false: only the converter's formats are written
  bool keepStore = true;             // false: only the cell formats are written
};

// Reads one source's bytes into the font.
SourceResult ReadSource(Font& font, std::string_view bytes, const ReadOptions& options);

// Reads a BDF source line by line, so that only the glyphs kept are held.
SourceResult ReadBdfSource(Font& font, LineSource& lines, const ReadOptions& options);

// After the last source: with --layout the glyphs take the page's order, glyph N the one of
// its character N (a blank one where no source has it); the count of those is returned.
std::size_t ApplyLayout(Font& font, const CodePage& layout);

// An English line for a character the converter's readers skipped.
std::string DescribeEvent(const fontconv::CharacterEvent& event);

}  // namespace q19::font
