// SPDX-License-Identifier: GPL-3.0-or-later
// S-records for q19prog: any bytes. The first byte chooses the overlap policy and the
// record size of the round trip: whatever loads is written again and must load back into
// the same image with the same start address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/file_format.h"
#include "datafile/srecord_reader.h"
#include "datafile/srecord_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::datafile;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  LoadOptions load;
  load.overlap = data[0] & 1 ? OverlapPolicy::TakeLater : OverlapPolicy::Refuse;
  DetectImageFormat(text);
  DataImage image;
  const LoadResult result = ReadSrecords(text, image, load);
  if (!result.Ok()) {
    if (result.line == 0) __builtin_trap();  // every error has its line
    return 0;
  }
  SrecordWriteOptions options;
  options.start = result.start ? result.start->value : 0;
  options.header = result.header;
  options.recordSize = 1 + (data[0] >> 1) % MaxSrecordSize(SrecordType(image, options.start));
  std::string written;
  StringSink sink(written);
  if (WriteSrecords(image, options, sink) != WriteOutcome::Written) __builtin_trap();
  DataImage back;
  const LoadResult again = ReadSrecords(written, back);
  if (!again.Ok() || !again.start || again.start->value != options.start) __builtin_trap();
  if (image != back) __builtin_trap();
  if (again.header != result.header.substr(0, std::min<std::size_t>(result.header.size(), 252)))
    __builtin_trap();
  return 0;
}
