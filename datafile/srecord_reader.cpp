// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/srecord_reader.h"

#include <array>
#include <cstdint>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

// The address bytes of each type S0 .. S9; 0 for the reserved S4.
constexpr std::array<std::size_t, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

// The ones' complement of the sum.
std::uint8_t SrecordChecksum(unsigned sum) { return static_cast<std::uint8_t>(~sum); }

// Handles one line per call and gathers the outcome in `result`; false means the line was refused.
// The checks run in a fixed order, so a line with several faults reports the first: form, then
// what Decode finds, then type, then length for the type.
struct SrecordLoad : RecordLoad {
  bool Record(std::string_view text, std::size_t line) {
    if (ended) return Fail(LoadError::AfterEnd, line);
    if (text.size() < 2 || text[0] != 'S' || text[1] < '0' || text[1] > '9')
      return Fail(LoadError::NotARecord, line);
    const int type = text[1] - '0';
    RecordBytes bytes;
    std::size_t count = 0;
    if (!Decode(text.substr(2), 0, SrecordChecksum, bytes, count, line)) return false;
    const std::size_t addressBytes = kAddressBytes[type];
    if (addressBytes == 0) return Fail(LoadError::UnknownType, line);
    // `count` includes the count byte and the checksum, hence the 2. Without this check the
    // unsigned subtraction for `body` would wrap: an S3 with two address bytes has 4 bytes where 6
    // are needed.
    if (count < 2 + addressBytes) return Fail(LoadError::BadRecord, line);
    std::uint32_t address = 0;
    // Highest byte first: 12 34 becomes 0x12, then 0x1234. The loop starts at 1 because bytes[0]
    // is the count.
    for (std::size_t i = 1; i <= addressBytes; ++i) address = address << 8 | bytes[i];
    const std::span<const std::uint8_t> body(bytes.data() + 1 + addressBytes, count - 2 - addressBytes);
    switch (type) {
      // The address is not looked at, and a further S0 adds its text to the earlier one.
      case 0: result.header.append(body.begin(), body.end()); return true;
      case 1:
      case 2:
      // Counted before Store, so S5 and S6 compare against the data records met up to that line.
      case 3: ++result.dataRecords; return Store(address, body, line);
      case 5:
      case 6:
        if (!body.empty()) return Fail(LoadError::BadRecord, line);
        if (address != result.dataRecords) {
          result.expected = static_cast<std::uint32_t>(result.dataRecords);
          result.found = address;
          return Fail(LoadError::CountMismatch, line);
        }
        return true;
      // S4 was refused above, so these three remain. The end type need not match the data type: S3
      // data may end with S9.
      default:  // 7, 8, 9
        if (!body.empty()) return Fail(LoadError::BadRecord, line);
        result.start = StartAddress{StartAddress::Linear, address};
        ended = true;
        return true;
    }
  }
};

// One body for both overloads. The outcome is read from `load`, where Record leaves the header,
// the count and the start address.
template <class Text>
LoadResult ReadSrecordText(Text& text, DataImage& image, const LoadOptions& options) {
  SrecordLoad load{{image, options, {}}};
  std::size_t lastLine = 0;
  ReadRecordLines(text, load, lastLine);
  return load.result;
}

}  // namespace

LoadResult ReadSrecords(std::string_view text, DataImage& image, const LoadOptions& options) {
  return ReadSrecordText(text, image, options);
}

LoadResult ReadSrecords(TextPieces& text, DataImage& image, const LoadOptions& options) {
  return ReadSrecordText(text, image, options);
}

}  // namespace q19::datafile
