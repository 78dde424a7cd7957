// SPDX-License-Identifier: GPL-3.0-or-later
// An Intel HEX file for q19prog: any bytes. The first byte chooses the overlap policy and
// the record size of the round trip: whatever loads is written again (04 records, and 02
// records when it fits below 1 MiB) and must load back into the same image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/file_format.h"
#include "datafile/image_hex_reader.h"
#include "datafile/image_hex_writer.h"

namespace {

using namespace q19::datafile;

void RoundTrip(const DataImage& image, const HexWriteOptions& options) {
  std::string text;
  StringSink sink(text);
  if (WriteIntelHex(image, options, sink) != WriteOutcome::Written) __builtin_trap();
  DataImage back;
  if (!ReadIntelHex(text, back).Ok() || image != back) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  LoadOptions load;
  load.overlap = data[0] & 1 ? OverlapPolicy::TakeLater : OverlapPolicy::Refuse;
  DetectImageFormat(text);
  DataImage image;
  const LoadResult result = ReadIntelHex(text, image, load);
  if (!result.Ok()) {
    if (result.line == 0 && !(result.error == LoadError::NoEndRecord && image.empty())) __builtin_trap();
    return 0;
  }
  HexWriteOptions options;
  options.recordSize = 1 + (data[0] >> 1) % MaxHexRecordSize;
  options.start = result.start;
  RoundTrip(image, options);
  if (image.empty() || image.Highest() < 0x100000) {
    options.segments = true;
    RoundTrip(image, options);
  }
  return 0;
}
