// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX as today's tools read it: data records of `recordSize` bytes (16 by default)
// that never cross a 64 KiB boundary; above 64 KiB an 04 extended linear address record
// before the first record of each 64 KiB block (or, as kestrel writes, 02 extended segment
// address records, which reach 1 MiB); an 05 (or, for a segmented start, 03) start address
// record when there is a start address other than 0; the end record ":00000001FF".
// Upper-case digits; LF line ends, or CR LF.
#pragma once

#include <cstddef>
#include <optional>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/data_image_sink.h"

namespace q19::datafile {

inline constexpr std::size_t MaxHexRecordSize = 255;

struct HexWriteOptions {
  std::size_t recordSize = 16;  // data bytes per record, 1 .. MaxHexRecordSize
  bool segments = false;        // 02 records in place of 04
  bool crlf = false;
  std::optional<StartAddress> start;
};

// Writes every byte of `image`, its gaps left as gaps. Nothing is written when the options
// cannot hold the image (a record size out of range, data above 1 MiB with segments).
WriteOutcome WriteIntelHex(const DataImage& image, const HexWriteOptions& options, ImageSink& out);

}  // namespace q19::datafile
