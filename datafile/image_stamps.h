// SPDX-License-Identifier: GPL-3.0-or-later
// What a production line writes into each chip's data besides the file: a serial number
// in one of the forms firmware reads it in, and a checksum at the place where the
// firmware's self-check expects it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace q19::datafile {

enum class SerialFormat : std::uint8_t {
  Little,  // binary, least significant byte first
  Big,     // binary, most significant byte first
  Bcd,     // packed BCD, two digits a byte, the most significant first
  Ascii,   // decimal digits, zero padded
  Hex,     // hexadecimal digits (0-9, A-F), zero padded
};

inline constexpr std::uint32_t kMostSerialBytes = 16;

struct SerialField {
  std::uint32_t address = 0;  // of the field's first byte
  std::uint32_t bytes = 1;    // 1 to kMostSerialBytes
  SerialFormat format = SerialFormat::Little;
  bool operator==(const SerialField&) const = default;
};

// "le", "be", "bcd", "ascii", "hex"; none for any other name.
std::optional<SerialFormat> FindSerialFormat(std::string_view name);
std::string_view SerialFormatName(SerialFormat format);

// The largest number the field holds (a field wider than 64 bits holds every one).
std::uint64_t LargestSerial(const SerialField& field);
// Pre: number <= LargestSerial(field). The field's bytes, in their order in the image.
std::vector<std::uint8_t> SerialBytes(const SerialField& field, std::uint64_t number);

enum class SumKind : std::uint8_t {
  Sum16,  // the 16-bit sum of the bytes
  Crc32,  // CRC-32 as Crc32 gives it
  Zero8,  // the byte that makes the 8-bit sum of the range 00
};

struct SumField {
  std::uint32_t address = 0;
  SumKind kind = SumKind::Sum16;
  bool bigEndian = false;  // the sum's bytes most significant first
  bool operator==(const SumField&) const = default;
};

// "sum16", "crc32", "zero8"; none for any other name.
std::optional<SumKind> FindSumKind(std::string_view name);
std::string_view SumKindName(SumKind kind);
std::uint32_t SumBytes(SumKind kind);  // 2, 4 or 1

// Whether `count` bytes from `address` lie inside the `length` bytes from `start`.
bool Inside(std::uint32_t address, std::uint32_t count, std::uint32_t start, std::uint64_t length);

// Computes the checksum of `range` (the bytes from image address `rangeStart` on) with the
// field's own bytes counted as 00, writes it into the field and returns it.
// Pre: Inside(field.address, SumBytes(field.kind), rangeStart, range.size()).
std::uint32_t InsertSum(const SumField& field, std::span<std::uint8_t> range, std::uint32_t rangeStart);

// The same in pieces, for a range too large to hold at once: Add every byte of the range
// in order (the field's own bytes included, as they stand), then Value.
class SumOfRange {
 public:
  SumOfRange(const SumField& field, std::uint32_t rangeStart) : field_(field), next_(rangeStart) {}
  void Add(std::span<const std::uint8_t> bytes);
  std::uint32_t Value() const;
  // The value's bytes in their order in the image.
  std::vector<std::uint8_t> Bytes() const;

 private:
  SumField field_;
  std::uint32_t next_;  // the image address of the next byte added
  std::uint32_t sum_ = 0;
  std::uint32_t crc_ = 0;
};

}  // namespace q19::datafile
