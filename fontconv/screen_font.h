// SPDX-License-Identifier: GPL-3.0-or-later
// Raw character-generator fonts: 256 cells of 8 pixels by the build's cell height, no header.
#pragma once

#include <cstdint>
#include <string>

#include "fontconv/converter.h"
#include "fontconv/file_io.h"
#include "fontconv/font_store.h"
#include "fontconv/report.h"

namespace q19::fontconv {

struct ScreenCell {
  std::uint8_t width;
  std::uint8_t height;
};

// Reads 256 cells of cell.height bytes; clears the file descriptor's presence flags.
ReadReport ReadScreen(FontStore& store, const CodeSet& allowed, InFile& file, ScreenCell cell);
// Writes 256 cells, each glyph fitted into the cell as ScreenPixel places it.
WriteReport WriteScreen(const FontStore& store, const CodeSet& allowed, OutFile& file, ScreenCell cell);

// 0xFF when the pixel of the cell is ink: the glyph's top-left raster pixel sits in the
// cell's top-left corner, without scaling; what lies outside the cell is cut off.
std::uint8_t ScreenPixel(const FontStore& store, const CodeSet& allowed, ScreenCell cell, int code,
                         int x, int y);
// True when the glyph of the code reaches beyond the cell, so that writing it cuts it.
bool LargerThanCell(const GlyphRecord& record, ScreenCell cell);

// The converter's forms: the same, with the report on its console.
void ReadScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label);
void ReadScreenFontFrom(Converter& cv, const std::string& name, InFile& file, ScreenCell cell,
                        std::string_view label);

void WriteScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label);
void WriteScreenFontTo(Converter& cv, const std::string& name, OutFile& file, ScreenCell cell,
                       std::string_view label);

std::uint8_t ScreenPixel(const Converter& cv, ScreenCell cell, int code, int x, int y);

}  // namespace q19::fontconv
