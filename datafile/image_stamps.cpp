// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_stamps.h"

#include <algorithm>
#include <array>
#include <utility>

#include "datafile/checksums.h"

namespace q19::datafile {
namespace {

// Works out the bytes of serial numbers and checksums for their fields in an image, and maps the
// names of formats and kinds both ways through two tables. A serial field is treated as a row of
// digits in some base: Radix gives the base and the number of digits, LargestSerial derives the
// limit from them, and SerialBytes splits the number and arranges the digits. A checksum runs
// through SumOfRange, which tracks the image address of each byte so that it can blank the field's
// own bytes; InsertSum does this for a range held in memory.
constexpr std::array<std::pair<std::string_view, SerialFormat>, 5> kSerialFormats = {{
    {"le", SerialFormat::Little},
    {"be", SerialFormat::Big},
    {"bcd", SerialFormat::Bcd},
    {"ascii", SerialFormat::Ascii},
    {"hex", SerialFormat::Hex},
}};

constexpr std::array<std::pair<std::string_view, SumKind>, 3> kSumKinds = {{
    {"sum16", SumKind::Sum16},
    {"crc32", SumKind::Crc32},
    {"zero8", SumKind::Zero8},
}};

// How many numbers one unit of the field holds, and how many units the field has.
std::pair<std::uint64_t, std::uint32_t> Radix(const SerialField& field) {
  switch (field.format) {
    case SerialFormat::Little:
    case SerialFormat::Big: return {256, field.bytes};
    // Two decimal digits share a byte, so 3 bytes hold 6 digits.
    case SerialFormat::Bcd: return {10, 2 * field.bytes};
    case SerialFormat::Ascii: return {10, field.bytes};
    case SerialFormat::Hex: return {16, field.bytes};
  }
  return {256, field.bytes};
}

// The `units` digits of `number` in base `radix`, the least significant first.
std::vector<std::uint8_t> Digits(std::uint64_t number, std::uint64_t radix, std::uint32_t units) {
  // Digits not reached stay 0, which gives the zero padding; digits of a number too large for the
  // field would be dropped from the top, hence the precondition on SerialBytes.
  std::vector<std::uint8_t> digits(units, 0);
  for (std::uint32_t i = 0; i < units && number != 0; ++i) {
    digits[i] = static_cast<std::uint8_t>(number % radix);
    number /= radix;
  }
  return digits;
}

}  // namespace

std::optional<SerialFormat> FindSerialFormat(std::string_view name) {
  for (const auto& [text, format] : kSerialFormats) {
    if (text == name) return format;
  }
  return std::nullopt;
}

std::string_view SerialFormatName(SerialFormat format) {
  for (const auto& [text, value] : kSerialFormats) {
    if (value == format) return text;
  }
  return "le";
}

std::uint64_t LargestSerial(const SerialField& field) {
  const auto [radix, units] = Radix(field);
  std::uint64_t largest = 0;
  for (std::uint32_t i = 0; i < units; ++i) {
    // Tests before multiplying whether the next step still fits 64 bits. With 8 binary bytes the
    // last step meets the limit exactly and yields UINT64_MAX; a 20-digit decimal field would
    // exceed it and is capped there.
    if (largest > (UINT64_MAX - (radix - 1)) / radix) return UINT64_MAX;
    largest = largest * radix + (radix - 1);
  }
  return largest;
}

std::vector<std::uint8_t> SerialBytes(const SerialField& field, std::uint64_t number) {
  const auto [radix, units] = Radix(field);
  std::vector<std::uint8_t> digits = Digits(number, radix, units);
  switch (field.format) {
    case SerialFormat::Little: return digits;
    case SerialFormat::Big: std::reverse(digits.begin(), digits.end()); return digits;
    case SerialFormat::Bcd: {
      std::vector<std::uint8_t> bytes(field.bytes);
      for (std::uint32_t i = 0; i < field.bytes; ++i) {
        // Digits run from the least significant, bytes from the most. For 12345 in 3 bytes the
        // digits are 5 4 3 2 1 0: byte 0 takes digits 5 and 4 and becomes 01, byte 2 takes digits
        // 1 and 0 and becomes 45.
        const std::uint32_t low = 2 * (field.bytes - 1 - i);  // the byte's low digit
        bytes[i] = static_cast<std::uint8_t>(digits[low + 1] << 4 | digits[low]);
      }
      return bytes;
    }
    case SerialFormat::Ascii:
    case SerialFormat::Hex:
      std::reverse(digits.begin(), digits.end());
      for (std::uint8_t& d : digits) d = static_cast<std::uint8_t>(d < 10 ? '0' + d : 'A' + d - 10);
      return digits;
  }
  return digits;
}

std::optional<SumKind> FindSumKind(std::string_view name) {
  for (const auto& [text, kind] : kSumKinds) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

std::string_view SumKindName(SumKind kind) {
  for (const auto& [text, value] : kSumKinds) {
    if (value == kind) return text;
  }
  return "sum16";
}

std::uint32_t SumBytes(SumKind kind) {
  switch (kind) {
    case SumKind::Sum16: return 2;
    case SumKind::Crc32: return 4;
    case SumKind::Zero8: return 1;
  }
  return 1;
}

bool Inside(std::uint32_t address, std::uint32_t count, std::uint32_t start, std::uint64_t length) {
  // The first test keeps the subtraction from wrapping, and the 64-bit sum keeps a field at the
  // top of the address space from wrapping back into the range.
  return address >= start && std::uint64_t{address} - start + count <= length;
}

void SumOfRange::Add(std::span<const std::uint8_t> bytes) {
  // The field's own bytes count as 00: CRC-32 takes a zero for each, the sums nothing.
  const std::uint32_t own = SumBytes(field_.kind);
  constexpr std::uint8_t kZero = 0;
  while (!bytes.empty()) {
    std::size_t piece = 1;
    // One unsigned comparison covers both sides: before the field the difference wraps to a huge
    // number, past it the difference is at least `own`.
    if (next_ - field_.address < own) {
      crc_ = Crc32({&kZero, 1}, crc_);
    } else {
      // Up to the field, or the rest.
      const std::uint64_t toField =
          field_.address >= next_ ? std::uint64_t{field_.address} - next_ : bytes.size();
      piece = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(toField, 1), bytes.size()));
      // Overflow of sum_ does no harm, as only its low 16 or 8 bits are used.
      for (std::size_t i = 0; i < piece; ++i) sum_ += bytes[i];
      crc_ = Crc32(bytes.first(piece), crc_);
    }
    bytes = bytes.subspan(piece);
    next_ += static_cast<std::uint32_t>(piece);
  }
}

std::uint32_t SumOfRange::Value() const {
  switch (field_.kind) {
    case SumKind::Sum16: return sum_ & 0xFFFF;
    case SumKind::Crc32: return crc_;
    // The outer mask turns 0x100 into 00 when the sum is already 0. A sum of 0x0A gives 0xF6.
    case SumKind::Zero8: return (0x100 - (sum_ & 0xFF)) & 0xFF;
  }
  return 0;
}

std::vector<std::uint8_t> SumOfRange::Bytes() const {
  const std::uint32_t count = SumBytes(field_.kind);
  std::vector<std::uint8_t> bytes = Digits(Value(), 256, count);
  if (field_.bigEndian) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

std::uint32_t InsertSum(const SumField& field, std::span<std::uint8_t> range, std::uint32_t rangeStart) {
  SumOfRange sum(field, rangeStart);
  // Whatever the field held before does not matter, so inserting twice gives the same value.
  sum.Add(range);
  const std::vector<std::uint8_t> bytes = sum.Bytes();
  // The precondition that the field lies inside the range keeps this copy within `range`.
  std::copy(bytes.begin(), bytes.end(), range.begin() + (field.address - rangeStart));
  return sum.Value();
}

}  // namespace q19::datafile
