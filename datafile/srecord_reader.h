// SPDX-License-Identifier: GPL-3.0-or-later
// Motorola S-records, into a DataImage.
//
// A record is one line: "S", the type digit, then bytes as two hexadecimal digits each
// (either case): the count of the bytes that follow, the address (2, 3 or 4 bytes by type),
// the data and the checksum, the ones' complement of the sum of the count, address and data.
//   S0 header (address 0000): its data is kept as the header text
//   S1, S2, S3 data at a 16-, 24- or 32-bit address
//   S5, S6 the count of the data records so far, in a 16- or 24-bit address field
//   S7, S8, S9 end, with the start address in 32, 24 or 16 bits; nothing after it but blank
//      lines. The end record may be missing: srec_cat leaves it out when it has no start
//      address.
// S4 is reserved and, like any other type, an error; so is every wrong checksum and a count
// record that does not match.
#pragma once

#include <string_view>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/file_format_lines.h"

namespace q19::datafile {

// Loads the records of `text` into `image` until the end record or the first error; the
// bytes stored before an error stay in the image.
LoadResult ReadSrecords(std::string_view text, DataImage& image, const LoadOptions& options = {});
// The same, the text a piece at a time.
LoadResult ReadSrecords(TextPieces& text, DataImage& image, const LoadOptions& options = {});

}  // namespace q19::datafile
