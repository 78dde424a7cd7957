// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes after a PCF font's magic number, read through FreeType into the font and written
// as PSF and BDF: no crash, no hang, and a font of glyphs writes a BDF that reads back with
// as many glyphs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/q19font_reading.h"
#include "q19font/bdf.h"
#include "q19font/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const std::string bytes = std::string("\1fcp", 4) + std::string(reinterpret_cast<const char*>(data), size);
  Font font;
  if (!ReadSource(font, bytes, ReadingOptions()).ok) return 0;
  TargetOptions options;
  options.unicodeTable = true;
  (void)EncodeTarget(font, options);
  if (font.glyphs.empty()) return 0;
  options.format = Format::Bdf;
  const BdfParse back = ParseBdf(EncodeTarget(font, options).bytes);
  if (!back.font || back.font->glyphs.size() != font.glyphs.size()) __builtin_trap();
  return 0;
}
