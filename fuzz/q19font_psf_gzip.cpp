// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a gzip-compressed PSF font, the way console fonts ship: decompressed within
// the limit, then read as a source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/q19font_reading.h"
#include "q19font/source.h"
#include "q19font/gzip.h"
#include "q19font/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Gunzipped plain = Gunzip(bytes, 1 << 20);
  if (plain.bytes && Gunzip(Gzip(*plain.bytes), 1 << 20).bytes != plain.bytes) __builtin_trap();
  Font font;
  if (!ReadSource(font, bytes, ReadingOptions()).ok) return 0;
  TargetOptions options;
  options.gzip = true;
  (void)EncodeTarget(font, options);
  return 0;
}
