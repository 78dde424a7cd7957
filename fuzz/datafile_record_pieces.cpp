// SPDX-License-Identifier: GPL-3.0-or-later
// A record file read a piece at a time: any bytes, cut into pieces at line ends (every
// n-th one, n from the first byte), must load exactly as the whole text does: the same
// outcome, line, start address, header and image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/file_format.h"
#include "datafile/line_pieces.h"

using namespace q19::datafile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const ImageFormat format = data[0] & 1 ? ImageFormat::Srecord : ImageFormat::IntelHex;
  LoadOptions options;
  options.overlap = data[0] & 2 ? OverlapPolicy::TakeLater : OverlapPolicy::Refuse;
  DataImage whole;
  const LoadResult expected = LoadImage(text, format, whole, options);
  LinePieces pieces(text, 1 + (data[0] >> 2) % 8);
  DataImage image;
  const LoadResult result = LoadRecords(pieces, format, image, options);
  if (result.error != expected.error || result.line != expected.line || result.start != expected.start ||
      result.header != expected.header || result.dataRecords != expected.dataRecords || !(image == whole)) {
    __builtin_trap();
  }
  return 0;
}
