// q19font's font: the converter's font store, filled from the sources in order and merged as
// the converter merges them, and the character cell the glyphs are drawn into for the cell
// formats (screen fonts, PSF, BDF).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fontconv/font_store.h"
#include "fontconv/report.h"

namespace q19::font {

enum class Format { LaserJet, Text, Screen, Psf, Bdf };

// "LaserJet", "text", "screen", "PSF", "BDF".
std::string_view FormatName(Format format);

struct Cell {
  int width = 8;
  int height = 16;
  int ascent = 12;  // rows from the top of the cell to the baseline
  bool operator==(const Cell&) const = default;
};

// The usual baseline of a console cell: a quarter of it below.
Cell ConsoleCell(int width, int height);

struct Font {
  fontconv::FontStore store;
  std::optional<Cell> cell;  // the cell of the last source that fixes one
  std::size_t sources = 0;
};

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
