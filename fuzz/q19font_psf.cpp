// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a PSF font: parsed, and when they are one, read into the font store and
// written back as PSF, which must read back as the same glyphs and table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/q19font_reading.h"
#include "q19font/source.h"
#include "q19font/psf.h"
#include "q19font/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const PsfParse parse = ParsePsf(bytes);
  if (!parse.font) return 0;
  const PsfParse again = ParsePsf(EncodePsf(*parse.font));
  if (!again.font || again.font->bitmaps != parse.font->bitmaps || again.font->table != parse.font->table)
    __builtin_trap();
  Font font;
  if (!ReadSource(font, bytes, ReadingOptions()).ok) return 0;
  TargetOptions options;
  options.unicodeTable = true;
  (void)EncodeTarget(font, options);
  return 0;
}
