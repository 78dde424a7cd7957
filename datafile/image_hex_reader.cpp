// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_hex_reader.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

// Loads Intel HEX text into an image, record by record. The lines go to a loader that decodes a
// record, checks its type and length, and then either stores data or changes the state that later
// records depend on: the base address, the way offsets wrap, and whether the end was reached.
// Order therefore matters, as a data record is placed by the last base record before it. Both
// public overloads share one template, which finally checks that an end record came.
enum RecordType : std::uint8_t {
  kData = 0x00,
  kEnd = 0x01,
  kSegment = 0x02,
  kStartSegment = 0x03,
  kLinear = 0x04,
  kStartLinear = 0x05,
};

// The data bytes a record of `type` must have; -1 for data records, which have any count.
int FixedLength(std::uint8_t type) {
  switch (type) {
    case kEnd: return 0;
    case kSegment:
    case kLinear: return 2;
    case kStartSegment:
    case kStartLinear: return 4;
    default: return -1;
  }
}

// The two's complement of the sum.
std::uint8_t HexChecksum(unsigned sum) { return static_cast<std::uint8_t>(0x100 - (sum & 0xFF)); }

struct HexLoad : RecordLoad {
  std::uint32_t base = 0;  // from the last 02 or 04 record
  bool segmented = false;  // the last base came from an 02 record

  bool data(std::uint16_t offset, std::span<const std::uint8_t> bytes, std::size_t line) {
    ++result.dataRecords;
    if (segmented) {  // the offset wraps within the segment
      // At offset 0xFFFE, four bytes split in two: two go to base + 0xFFFE and two back to base.
      // When nothing wraps, the second part is empty.
      const std::size_t before = std::min<std::size_t>(bytes.size(), 0x10000 - offset);
      return Store(base + offset, bytes.first(before), line) && Store(base, bytes.subspan(before), line);
    }
    // Passed on as one run, so linear data may continue past a 64 KiB boundary.
    return Store(std::uint64_t{base} + offset, bytes, line);
  }

  bool Record(std::string_view text, std::size_t line) {
    // Comes first, so whatever follows the end record is reported as AfterEnd, even if it is no
    // record.
    if (ended) return Fail(LoadError::AfterEnd, line);
    if (text.front() != ':') return Fail(LoadError::NotARecord, line);
    RecordBytes bytes;
    std::size_t count = 0;
    if (!Decode(text.substr(1), 4, HexChecksum, bytes, count, line)) return false;
    const std::uint8_t type = bytes[3];
    // Byte 0 counts the data alone, bytes 1 and 2 are the offset and byte 3 the type, so the data
    // begins at index 4.
    const std::span<const std::uint8_t> body(bytes.data() + 4, bytes[0]);
    // Must precede the length check, where an unknown type gives -1 and would pass like data.
    if (type > kStartLinear) return Fail(LoadError::UnknownType, line);
    // Also guards word(), which indexes without a check: the start records read up to body[3].
    if (const int fixed = FixedLength(type); fixed >= 0 && body.size() != static_cast<std::size_t>(fixed)) {
      return Fail(LoadError::BadRecord, line);
    }
    const auto word = [&](std::size_t i) { return static_cast<std::uint32_t>(body[i] << 8 | body[i + 1]); };
    switch (type) {
      case kData: return data(static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]), body, line);
      case kEnd: ended = true; return true;
      case kSegment:
        // Counts in units of 16 bytes: 0x1000 gives the base 0x10000.
        base = word(0) << 4;
        segmented = true;
        return true;
      case kLinear:
        // Holds the upper half of the address: 0x0801 gives 0x08010000.
        base = word(0) << 16;
        segmented = false;
        return true;
      case kStartSegment:
        result.start = StartAddress{StartAddress::Segmented, word(0) << 16 | word(2)};
        return true;
      case kStartLinear:
        result.start = StartAddress{StartAddress::Linear, word(0) << 16 | word(2)};
        return true;
    }
    return true;
  }
};

template <class Text>
LoadResult ReadHexText(Text& text, DataImage& image, const LoadOptions& options) {
  HexLoad load{{image, options, {}}};
  std::size_t lastLine = 0;
  ReadRecordLines(text, load, lastLine);
  // Set only when nothing failed before, so an earlier error keeps its own line.
  if (load.result.Ok() && !load.ended) load.Fail(LoadError::NoEndRecord, lastLine);
  return load.result;
}

}  // namespace

LoadResult ReadIntelHex(std::string_view text, DataImage& image, const LoadOptions& options) {
  return ReadHexText(text, image, options);
}

LoadResult ReadIntelHex(TextPieces& text, DataImage& image, const LoadOptions& options) {
  return ReadHexText(text, image, options);
}

}  // namespace q19::datafile
