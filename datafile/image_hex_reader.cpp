#include "datafile/image_hex_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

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

struct HexLoad {
  DataImage& image;
  const LoadOptions& options;
  LoadResult result;
  std::uint32_t base = 0;   // from the last 02 or 04 record
  bool segmented = false;   // the last base came from an 02 record
  bool ended = false;

  bool fail(LoadError error, std::size_t line) {
    result.error = error;
    result.line = line;
    return false;
  }

  bool store(std::uint32_t address, std::span<const std::uint8_t> bytes, std::size_t line) {
    if (const auto clash = image.put(address, bytes, options.overlap)) {
      result.overlap = *clash;
      return fail(LoadError::Overlap, line);
    }
    return true;
  }

  bool data(std::uint16_t offset, std::span<const std::uint8_t> bytes, std::size_t line) {
    ++result.dataRecords;
    if (segmented) {  // the offset wraps within the segment
      const std::size_t before = std::min<std::size_t>(bytes.size(), 0x10000 - offset);
      return store(base + offset, bytes.first(before), line) && store(base, bytes.subspan(before), line);
    }
    if (std::uint64_t{base} + offset + bytes.size() > AddressSpace) return fail(LoadError::AddressOverflow, line);
    return store(base + offset, bytes, line);
  }

  bool record(std::string_view text, std::size_t line) {
    if (ended) return fail(LoadError::AfterEnd, line);
    if (text.front() != ':') return fail(LoadError::NotARecord, line);
    std::array<std::uint8_t, LongestRecordBytes> bytes;
    std::size_t count = 0;
    switch (DecodeHexBytes(text.substr(1), bytes, count)) {
      case DigitsOutcome::Ok: break;
      case DigitsOutcome::NotHex: return fail(LoadError::NotHex, line);
      case DigitsOutcome::TooLong: return fail(LoadError::WrongLength, line);
    }
    if (count < 5 || count != std::size_t{bytes[0]} + 5) return fail(LoadError::WrongLength, line);
    const auto sum = std::accumulate(bytes.begin(), bytes.begin() + count - 1, 0u);
    const auto checksum = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    if (checksum != bytes[count - 1]) {
      result.expected = checksum;
      result.found = bytes[count - 1];
      return fail(LoadError::Checksum, line);
    }
    const std::uint8_t type = bytes[3];
    const std::span<const std::uint8_t> body(bytes.data() + 4, bytes[0]);
    if (type > kStartLinear) return fail(LoadError::UnknownType, line);
    if (const int fixed = FixedLength(type); fixed >= 0 && body.size() != static_cast<std::size_t>(fixed)) {
      return fail(LoadError::BadRecord, line);
    }
    const auto word = [&](std::size_t i) { return static_cast<std::uint32_t>(body[i] << 8 | body[i + 1]); };
    switch (type) {
      case kData: return data(static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]), body, line);
      case kEnd: ended = true; return true;
      case kSegment: base = word(0) << 4; segmented = true; return true;
      case kLinear: base = word(0) << 16; segmented = false; return true;
      case kStartSegment: result.start = StartAddress{StartAddress::Segmented, word(0) << 16 | word(2)}; return true;
      case kStartLinear: result.start = StartAddress{StartAddress::Linear, word(0) << 16 | word(2)}; return true;
    }
    return true;
  }
};

}  // namespace

LoadResult ReadIntelHex(std::string_view text, DataImage& image, const LoadOptions& options) {
  HexLoad load{image, options, {}};
  RecordLines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (!load.record(line, lines.number())) return load.result;
  }
  if (!load.ended) load.fail(LoadError::NoEndRecord, lines.number());
  return load.result;
}

}  // namespace q19::datafile
