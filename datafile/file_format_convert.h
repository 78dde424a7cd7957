// SPDX-License-Identifier: GPL-3.0-or-later
// One data file into another: read in any of the three formats, a window taken from it,
// written in any of the three. This is all of `q19prog convert` but the files themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/data_image_sink.h"
#include "datafile/file_format.h"
#include "datafile/image_stamps.h"
#include "datafile/image_window.h"

namespace q19::datafile {

// The most positions a filled output (binary, or records with a fill) may have: a file with
// bytes at 0 and at 0x08000000 would otherwise give a file of 128 MiB of fill.
inline constexpr std::uint64_t MaxFilledOutput = std::uint64_t{64} << 20;

struct ConvertOptions {
  std::optional<ImageFormat> from;  // none: told by the content
  ImageFormat to = ImageFormat::Binary;
  LoadOptions load;
  std::optional<std::uint32_t> fileStart;  // none: the file's lowest address
  std::optional<std::uint64_t> length;     // none: to the file's highest address
  Split split = Split::None;
  bool swap = false;
  std::optional<std::uint32_t> offset;  // the output's address of the first byte; none: where the
                                        // first byte was (half of it for a split)
  std::optional<std::uint8_t> fill;     // gaps in the window; binary output fills them with FF
                                        // when none is given, records leave them out
  std::size_t recordSize = 0;           // 0: the format's own (16 for Intel HEX, 32 for S-records)
  bool segments = false;                // Intel HEX 02 records in place of 04
  bool crlf = false;
  std::string header;  // the S0 header when the input brings none
  int leastSrecordType = 1;             // S-records out: the data type at least (S1, S2, S3)
  std::optional<std::uint32_t> start;   // the start address written; none: the input's, moved
                                        // with the data
  // A checksum of the output's range written into it; gaps count as the fill, FF when
  // none is given, as an erased chip holds them.
  std::optional<SumField> insertSum;
};

struct ConvertResult {
  enum Outcome {
    Converted,
    LoadFailed,   // `load` says why
    EmptyLoad,    // the window took no byte (fileEmpty, or lowest / highest show where the data is)
    Overflow,     // the output's addresses would run past 0xFFFFFFFF
    TooLarge,     // a filled output of more than MaxFilledOutput positions
    WriteFailed,  // `write` says why
    SumOutside,   // the inserted sum's bytes do not all lie in the output's range
  } outcome = Converted;
  ImageFormat from = ImageFormat::Binary;
  LoadResult load;
  bool fileEmpty = true;     // the file gave no byte at all
  std::uint32_t lowest = 0;  // the file's lowest and highest address, when not empty
  std::uint32_t highest = 0;
  WindowReport report;
  std::uint32_t outputStart = 0;  // the output's address of the first byte
  WriteOutcome write = WriteOutcome::Written;
  std::optional<std::uint32_t> insertedSum;  // the value written at insertSum
};

// Converts `content`; what goes to `out` is whole only when the outcome is Converted.
ConvertResult ConvertImage(std::string_view content, const ConvertOptions& options, ImageSink& out);
// The same from the image of a file loaded already (records read a piece at a time): `load`
// is what its reader found, `from` the file's format.
ConvertResult ConvertLoadedImage(DataImage file, const LoadResult& load, ImageFormat from,
                                 const ConvertOptions& options, ImageSink& out);

}  // namespace q19::datafile
