// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a BDF font: parsed, read into the font store and written in the cell formats;
// a font that parses is written back as BDF and must parse again with the same glyphs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "q19font/bdf.h"
#include "fuzz/q19font_reading.h"
#include "q19font/source.h"
#include "q19font/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const BdfParse parse = ParseBdf(bytes);
  if (parse.font) {
    const BdfParse again = ParseBdf(EncodeBdf(*parse.font));
    if (!again.font || again.font->glyphs.size() != parse.font->glyphs.size()) __builtin_trap();
    for (std::size_t i = 0; i < parse.font->glyphs.size(); ++i)
      if (again.font->glyphs[i].rows != parse.font->glyphs[i].rows) __builtin_trap();
  }
  Font font;
  if (!ReadSource(font, bytes, ReadingOptions()).ok) return 0;
  for (const Format format : {Format::Psf, Format::Bdf, Format::Screen}) {
    TargetOptions options;
    options.format = format;
    (void)EncodeTarget(font, options);
  }
  return 0;
}
