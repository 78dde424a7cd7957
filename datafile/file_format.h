// SPDX-License-Identifier: GPL-3.0-or-later
// The three data file formats, told apart by name or by content, and one door to their
// readers and writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/data_image_sink.h"
#include "datafile/file_format_lines.h"

namespace q19::datafile {

enum class ImageFormat {
  Binary,    // the file's bytes are the data, byte i at address i
  IntelHex,  // Intel HEX records
  Srecord,   // Motorola S-records
};

// "bin", "ihex", "srec".
std::string_view ImageFormatName(ImageFormat format);
std::optional<ImageFormat> ImageFormatByName(std::string_view name);

// By a file name's extension (either case): .hex, .ihx, .ihex Intel HEX; .srec, .s19, .s28,
// .s37, .mot, .mhx S-records; anything else binary.
ImageFormat ImageFormatByExtension(std::string_view fileName);

// By the content: a first line (blank lines aside) of the record mark and hexadecimal digits
// only is Intel HEX (":") or S-records ("S" and a type digit); anything else is binary. A
// damaged record file is still told as records, so that its reader names the fault.
ImageFormat DetectImageFormat(std::string_view content);

// What a file's bytes are, for a reader that must not take text for data.
enum class ContentKind {
  Binary,    // not text: bytes to take as they stand
  IntelHex,  // as DetectImageFormat tells it, or text with a line of Intel HEX records in it
  Srecord,   // the same for S-records
  Text,      // text with no record line: a source file, a listing, a note
};

// Text is UTF-8 with line ends, tabs and form feeds as its only control characters (and a
// Ctrl-Z at the end, as old editors write it). A text with a record line anywhere is that
// format's, so that a line of junk before the records is named by the reader, not taken as data.
ContentKind ClassifyContent(std::string_view content);

// Loads `content` in `format` into `image`. Binary content loads at address 0; it has no
// records and no errors (beyond the 4 GiB that addresses reach).
LoadResult LoadImage(std::string_view content, ImageFormat format, DataImage& image,
                     const LoadOptions& options = {});
// The same for records read a piece at a time. Pre: `format` is IntelHex or Srecord.
LoadResult LoadRecords(TextPieces& text, ImageFormat format, DataImage& image, const LoadOptions& options = {});

// The bytes first .. first + length - 1 of `image` as a binary file, every gap as `fill`.
WriteOutcome WriteBinaryImage(const DataImage& image, std::uint32_t first, std::uint64_t length,
                              std::uint8_t fill, ImageSink& out);

}  // namespace q19::datafile
