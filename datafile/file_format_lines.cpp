// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format_lines.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace q19::datafile {
namespace {

constexpr char kCtrlZ = '\x1A';

// Line ends are not blanks here; RecordLines::Next has cut them off before a line is trimmed.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of every character as a hexadecimal digit, -1 for the rest.
constexpr std::array<std::int8_t, 256> kDigitValues = [] {
  std::array<std::int8_t, 256> values{};
  // Every entry starts at -1, so a negative value marks a character that is no digit.
  // DecodeHexBytes relies on that sign.
  for (auto& v : values) v = -1;
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return values;
}();

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

}  // namespace

bool RecordLines::Next(std::string_view& line) {
  while (!rest_.empty()) {
    // A line ends at the first LF, CR or Ctrl-Z: three scans of the library's, each over
    // what the one before left, cost less than a test of every character.
    const char* begin = rest_.data();
    // Each hit shortens the range for the next scan, so the earliest stop wins. In "AB\rCD\n" the
    // LF is found at 5, then the CR at 2, and `end` is 2.
    std::size_t end = rest_.size();
    for (const char stop : {'\n', '\r', kCtrlZ}) {
      if (const void* found = std::memchr(begin, stop, end)) {
        end = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
      }
    }
    const std::string_view raw = rest_.substr(0, end);
    // Blank lines are counted although they are not returned, so the numbers match those an editor
    // shows.
    ++number_;
    if (end < rest_.size() && rest_[end] == kCtrlZ) {
      // The text before the Ctrl-Z is still returned as a line; the next call then finds nothing
      // left.
      rest_ = {};
    } else {
      std::size_t skip = end < rest_.size() ? 1 : 0;
      // CR LF is one line end. Skipping just the CR would leave an empty line and put later
      // numbers one too high.
      if (rest_.substr(end, 2) == "\r\n") skip = 2;
      rest_.remove_prefix(end + skip);
    }
    line = Trimmed(raw);
    if (!line.empty()) return true;
  }
  return false;
}

DigitsOutcome DecodeHexBytes(std::string_view digits, std::array<std::uint8_t, LongestRecordBytes>& out,
                             std::size_t& count) {
  count = 0;
  const auto value = [](char c) { return kDigitValues[static_cast<unsigned char>(c)]; };
  if (digits.size() / 2 > out.size()) {
    const bool allDigits = std::all_of(digits.begin(), digits.end(), [&](char c) { return value(c) >= 0; });
    // Too long is reported for whole pairs of digits alone, from 526 digits (263 bytes) up; a bad
    // character or an odd count is NotHex at any length.
    return allDigits && digits.size() % 2 == 0 ? DigitsOutcome::TooLong : DigitsOutcome::NotHex;
  }
  // A local count and one test of both digits: the byte stores could otherwise change
  // `count` for all the compiler knows.
  const std::size_t pairs = digits.size() / 2;
  const char* in = digits.data();
  std::uint8_t* to = out.data();
  for (std::size_t i = 0; i < pairs; ++i) {
    const int high = value(in[2 * i]), low = value(in[2 * i + 1]);
    // The -1 of a non-digit keeps the sign bit through the OR, so one test covers both characters.
    if ((high | low) < 0) {
      count = i;
      return DigitsOutcome::NotHex;
    }
    to[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  count = pairs;
  // A last unpaired character is never decoded, but the pairs before it are in `out` and counted.
  if (digits.size() % 2 != 0) return DigitsOutcome::NotHex;
  return DigitsOutcome::Ok;
}

bool RecordLoad::Fail(LoadError error, std::size_t line) {
  result.error = error;
  result.line = line;
  return false;
}

bool RecordLoad::Decode(std::string_view digits, std::size_t framing, std::uint8_t (*checksum)(unsigned sum),
                        RecordBytes& bytes, std::size_t& count, std::size_t line) {
  switch (DecodeHexBytes(digits, bytes, count)) {
    case DigitsOutcome::Ok: break;
    case DigitsOutcome::NotHex: return Fail(LoadError::NotHex, line);
    case DigitsOutcome::TooLong: return Fail(LoadError::WrongLength, line);
  }
  // Two bytes are the least that hold a count and a checksum. For Intel HEX, a count of 4 means 4
  // + 1 + 4 = 9 bytes; for an S-record, a count of 3 means 4.
  if (count < 2 || count != std::size_t{bytes[0]} + 1 + framing) return Fail(LoadError::WrongLength, line);
  // The sum leaves out the last byte, the checksum itself, and starts from 0u so that it adds up
  // as unsigned.
  const std::uint8_t expected = checksum(std::accumulate(bytes.begin(), bytes.begin() + count - 1, 0u));
  if (expected != bytes[count - 1]) {
    result.expected = expected;
    result.found = bytes[count - 1];
    return Fail(LoadError::Checksum, line);
  }
  return true;
}

bool RecordLoad::Store(std::uint64_t address, std::span<const std::uint8_t> bytes, std::size_t line) {
  // Tested in 64 bits and before the cast below, so that a record running past the end is refused
  // and does not wrap to address 0.
  if (address + bytes.size() > AddressSpace) return Fail(LoadError::AddressOverflow, line);
  if (const auto clash = image.Put(static_cast<std::uint32_t>(address), bytes, options.overlap)) {
    result.overlap = *clash;
    return Fail(LoadError::Overlap, line);
  }
  return true;
}

}  // namespace q19::datafile
