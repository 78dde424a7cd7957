// SPDX-License-Identifier: GPL-3.0-or-later
// The 16-byte character descriptor at the head of every glyph record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fontconv/font_store.h"

namespace q19::fontconv {

inline constexpr std::size_t kCharacterDescriptorSize = 16;

namespace glyph {
inline constexpr std::size_t kFormat = 0;        // 4
inline constexpr std::size_t kContinuation = 1;  // 0
inline constexpr std::size_t kSize = 2;          // 14
inline constexpr std::size_t kClass = 3;         // 1: uncompressed bitmap
inline constexpr std::size_t kOrientation = 4;   // 0 or 1
inline constexpr std::size_t kReserved = 5;      // 0
inline constexpr std::size_t kLeftOffset = 6;    // signed
inline constexpr std::size_t kTopOffset = 8;     // signed
inline constexpr std::size_t kWidth = 10;
inline constexpr std::size_t kHeight = 12;
inline constexpr std::size_t kDeltaX = 14;       // signed, quarter dots
}  // namespace glyph

inline std::uint16_t GlyphU16(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::uint16_t>(record[offset] << 8 | record[offset + 1]);
}
inline std::int16_t GlyphS16(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::int16_t>(GlyphU16(record, offset));
}
inline void SetGlyphU16(std::span<std::uint8_t> record, std::size_t offset, std::uint16_t v) {
  record[offset] = static_cast<std::uint8_t>(v >> 8);
  record[offset + 1] = static_cast<std::uint8_t>(v);
}

// Bytes of one raster row.
inline std::size_t RowBytes(std::size_t width) { return (width + 7) / 8; }

// The raster size that a character descriptor declares, in full precision.
inline std::size_t DeclaredRaster(std::span<const std::uint8_t> record) {
  return RowBytes(GlyphU16(record, glyph::kWidth)) * GlyphU16(record, glyph::kHeight);
}

struct CharacterDescriptor {
  std::uint8_t orientation = 0;
  std::int16_t leftOffset = 0;
  std::int16_t topOffset = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t deltaX = 0;
};

// Writes a class 1 descriptor into the first 16 bytes of `record`.
void PutCharacterDescriptor(std::span<std::uint8_t> record, const CharacterDescriptor& d);

// True when the pixel lies inside the glyph's raster and is ink. Never reads past the record.
bool GlyphPixel(std::span<const std::uint8_t> record, std::size_t x, std::size_t y);

}  // namespace q19::fontconv
