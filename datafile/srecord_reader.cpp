#include "datafile/srecord_reader.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

// The address bytes of each type S0 .. S9; 0 for the reserved S4.
constexpr std::array<std::size_t, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

struct SrecordLoad {
  DataImage& image;
  const LoadOptions& options;
  LoadResult result;
  bool ended = false;

  bool fail(LoadError error, std::size_t line) {
    result.error = error;
    result.line = line;
    return false;
  }

  bool data(std::uint32_t address, std::span<const std::uint8_t> bytes, std::size_t line) {
    ++result.dataRecords;
    if (address + std::uint64_t{bytes.size()} > AddressSpace) return fail(LoadError::AddressOverflow, line);
    if (const auto clash = image.put(address, bytes, options.overlap)) {
      result.overlap = *clash;
      return fail(LoadError::Overlap, line);
    }
    return true;
  }

  bool record(std::string_view text, std::size_t line) {
    if (ended) return fail(LoadError::AfterEnd, line);
    if (text.size() < 2 || text[0] != 'S' || text[1] < '0' || text[1] > '9') return fail(LoadError::NotARecord, line);
    const int type = text[1] - '0';
    std::array<std::uint8_t, LongestRecordBytes> bytes;
    std::size_t count = 0;
    switch (DecodeHexBytes(text.substr(2), bytes, count)) {
      case DigitsOutcome::Ok: break;
      case DigitsOutcome::NotHex: return fail(LoadError::NotHex, line);
      case DigitsOutcome::TooLong: return fail(LoadError::WrongLength, line);
    }
    if (count < 2 || count != std::size_t{bytes[0]} + 1) return fail(LoadError::WrongLength, line);
    const auto sum = std::accumulate(bytes.begin(), bytes.begin() + count - 1, 0u);
    const auto checksum = static_cast<std::uint8_t>(~sum);
    if (checksum != bytes[count - 1]) {
      result.expected = checksum;
      result.found = bytes[count - 1];
      return fail(LoadError::Checksum, line);
    }
    const std::size_t addressBytes = kAddressBytes[type];
    if (addressBytes == 0) return fail(LoadError::UnknownType, line);
    if (count < 2 + addressBytes) return fail(LoadError::BadRecord, line);
    std::uint32_t address = 0;
    for (std::size_t i = 1; i <= addressBytes; ++i) address = address << 8 | bytes[i];
    const std::span<const std::uint8_t> body(bytes.data() + 1 + addressBytes, count - 2 - addressBytes);
    switch (type) {
      case 0: result.header.append(body.begin(), body.end()); return true;
      case 1:
      case 2:
      case 3: return data(address, body, line);
      case 5:
      case 6:
        if (!body.empty()) return fail(LoadError::BadRecord, line);
        if (address != result.dataRecords) {
          result.expected = static_cast<std::uint32_t>(result.dataRecords);
          result.found = address;
          return fail(LoadError::CountMismatch, line);
        }
        return true;
      default:  // 7, 8, 9
        if (!body.empty()) return fail(LoadError::BadRecord, line);
        result.start = StartAddress{StartAddress::Linear, address};
        ended = true;
        return true;
    }
  }
};

}  // namespace

LoadResult ReadSrecords(std::string_view text, DataImage& image, const LoadOptions& options) {
  SrecordLoad load{image, options, {}};
  RecordLines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (!load.record(line, lines.number())) return load.result;
  }
  return load.result;
}

}  // namespace q19::datafile
