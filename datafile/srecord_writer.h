// SPDX-License-Identifier: GPL-3.0-or-later
// Motorola S-records: an S0 header, data records of one type throughout, chosen by the
// highest address (S1 to 64 KiB, S2 to 16 MiB, S3 above) with `recordSize` bytes each (32 by
// default), an S5 (or S6) count of the data records, and the end record that matches the
// data type (S9, S8, S7) with the start address. Upper-case digits; LF line ends, or CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "datafile/data_image.h"
#include "datafile/data_image_sink.h"

namespace q19::datafile {

struct SrecordWriteOptions {
  std::size_t recordSize = 32;  // data bytes per record, 1 .. MaxSrecordSize(type)
  bool crlf = false;
  std::string header;       // the S0 data; only its first 252 bytes fit
  std::uint32_t start = 0;  // the end record's address
  int leastType = 1;        // the data record type at least (a .s28 name asks for S2)
};

// The data record type (1, 2 or 3) for an image and start address: the smallest whose
// addresses reach both.
int SrecordType(const DataImage& image, std::uint32_t start);

// The most data bytes a record of `type` holds: 255 less the address and the checksum.
std::size_t MaxSrecordSize(int type);

// Writes every byte of `image`, its gaps left as gaps; nothing when the record size does
// not fit the type.
WriteOutcome WriteSrecords(const DataImage& image, const SrecordWriteOptions& options, ImageSink& out);

}  // namespace q19::datafile
