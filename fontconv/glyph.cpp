// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/glyph.h"

namespace q19::fontconv {

// Writes the 16-byte descriptor at the head of a glyph record and looks up single pixels in the
// raster behind it. The writer needs a record of at least 16 bytes and leaves the raster alone;
// the lookup takes its row length from the width stored there.
void PutCharacterDescriptor(std::span<std::uint8_t> record, const CharacterDescriptor& d) {
  record[glyph::kFormat] = 4;
  record[glyph::kContinuation] = 0;
  record[glyph::kSize] = 14;
  record[glyph::kClass] = 1;
  record[glyph::kOrientation] = d.orientation;
  record[glyph::kReserved] = 0;
  SetGlyphU16(record, glyph::kLeftOffset, static_cast<std::uint16_t>(d.leftOffset));
  SetGlyphU16(record, glyph::kTopOffset, static_cast<std::uint16_t>(d.topOffset));
  SetGlyphU16(record, glyph::kWidth, d.width);
  SetGlyphU16(record, glyph::kHeight, d.height);
  SetGlyphU16(record, glyph::kDeltaX, static_cast<std::uint16_t>(d.deltaX));
}

bool GlyphPixel(std::span<const std::uint8_t> record, std::size_t x, std::size_t y) {
  if (record.size() < kCharacterDescriptorSize) return false;
  const std::size_t width = GlyphU16(record, glyph::kWidth);
  const std::size_t height = GlyphU16(record, glyph::kHeight);
  if (x >= width || y >= height) return false;
  // Rows are padded to whole bytes and the leftmost pixel is the high bit. At width 10 a row takes
  // 2 bytes, so x 9, y 1 is in byte 16 + 2 + 1 = 19, under mask 0x40.
  const std::size_t at = kCharacterDescriptorSize + y * RowBytes(width) + x / 8;
  if (at >= record.size()) return false;
  return (record[at] & (0x80u >> (x % 8))) != 0;
}

}  // namespace q19::fontconv
