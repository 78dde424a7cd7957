// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX as today's linkers write it, into a DataImage.
//
// A record is one line: ":" LL AAAA TT data CC, every field bytes as two hexadecimal digits
// (either case), CC the two's complement of the sum of the bytes before it. Types:
//   00 data: LL bytes at the base plus AAAA
//   01 end of file; nothing after it but blank lines
//   02 extended segment address: the base is its 16-bit value x 16, and within the segment
//      the offset wraps at 64 KiB, as the format defines
//   03 start segment address (CS:IP) and 05 start linear address: reported
//   04 extended linear address: the base is its 16-bit value x 65536
// Before any 02 or 04 record the base is 0. Every record's checksum is checked, every type
// has its length, and data past 0xFFFFFFFF is an error, not wrapped.
#pragma once

#include <string_view>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/file_format_lines.h"

namespace q19::datafile {

// Loads the records of `text` into `image` until the end record or the first error; the
// bytes stored before an error stay in the image.
LoadResult ReadIntelHex(std::string_view text, DataImage& image, const LoadOptions& options = {});
// The same, the text a piece at a time.
LoadResult ReadIntelHex(TextPieces& text, DataImage& image, const LoadOptions& options = {});

}  // namespace q19::datafile
