// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_stamps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace q19::datafile {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The literal's bytes, a NUL among them included.
template <std::size_t N>
Bytes Text(const char (&text)[N]) {
  // N counts the literal's closing NUL, which is left out.
  return Bytes(text, text + N - 1);
}

TEST(SerialField, EachFormatWritesTheNumberAsFirmwareReadsIt) {
  struct Case {
    SerialField field;
    std::uint64_t number;
    Bytes bytes;
  };
  using enum SerialFormat;
  // A field is written as address, width in bytes, format; the address plays no part in the bytes.
  // The rows wider than the number show where the padding goes: at the end for Little, in front
  // for the others. A 10-byte Big field has two 00 bytes even before UINT64_MAX.
  const Case cases[] = {
      {{0, 4, Little}, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {{0, 2, Big}, 0x1234, {0x12, 0x34}},
      {{0, 3, Bcd}, 12345, {0x01, 0x23, 0x45}},
      {{0, 1, Bcd}, 7, {0x07}},
      {{0, 6, Ascii}, 1041, Text("001041")},
      {{0, 4, Hex}, 0xBEEF, Text("BEEF")},
      {{0, 5, Hex}, 255, Text("000FF")},
      {{0, 10, Little}, 0x0102, {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{0, 10, Big}, UINT64_MAX, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0, 16, Ascii}, 0, Text("0000000000000000")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialBytes(c.field, c.number), c.bytes)
        << SerialFormatName(c.field.format) << " " << c.field.bytes << " " << c.number;
  }
}

TEST(SerialField, TheLargestNumberOfEachField) {
  struct Case {
    SerialField field;
    std::uint64_t largest;
  };
  using enum SerialFormat;
  // 19 decimal digits are the most whose largest number fits 64 bits. Ten BCD bytes make 20 digits
  // and sixteen binary bytes 128 bits, so both give UINT64_MAX.
  const Case cases[] = {
      {{0, 1, Little}, 255},           {{0, 2, Big}, 0xFFFF},        {{0, 7, Little}, 0xFFFFFFFFFFFFFF},
      {{0, 8, Big}, UINT64_MAX},       {{0, 16, Little}, UINT64_MAX}, {{0, 2, Bcd}, 9999},
      {{0, 10, Bcd}, UINT64_MAX},      {{0, 3, Ascii}, 999},          {{0, 19, Ascii}, 9999999999999999999ull},
      {{0, 2, Hex}, 0xFF},             {{0, 16, Hex}, UINT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LargestSerial(c.field), c.largest) << SerialFormatName(c.field.format) << " " << c.field.bytes;
  }
  for (const SerialFormat format : {Little, Big, Bcd, Ascii, Hex}) {
    EXPECT_EQ(FindSerialFormat(SerialFormatName(format)), format);
  }
  // Names match exactly, case included.
  EXPECT_EQ(FindSerialFormat("LE"), std::nullopt);
}

TEST(InsertedSum, TheSumOfTheRangeWithItsOwnBytesAsZero) {
  struct Case {
    const char* name;
    SumField field;
    Bytes range;  // at 0x100; the field's bytes hold what was there before
    Bytes after;
    std::uint32_t value;
  };
  using enum SumKind;
  // In the sum16 rows four FF bytes add up to 0x3FC, stored as FC 03 or, big-endian, 03 FC. The
  // crc32 rows take four 00 bytes for the field, so their values differ from the CRC of the nine
  // digits alone. In the last row the literal is in two parts because a \x escape would take in
  // the digits after it.
  const Case cases[] = {
      {"zero8", {0x103, Zero8}, {0x01, 0x02, 0x03, 0x55, 0x04}, {0x01, 0x02, 0x03, 0xF6, 0x04}, 0xF6},
      {"zero8 of a range that sums to 00", {0x100, Zero8}, {0x77, 0x80, 0x80}, {0x00, 0x80, 0x80}, 0x00},
      {"sum16 le", {0x104, Sum16}, {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xBB}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x03}, 0x3FC},
      {"sum16 be", {0x100, Sum16, true}, {0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF}, {0x03, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF}, 0x3FC},
      {"crc32 at the end",
       {0x109, Crc32},
       Text("123456789\xFF\xFF\xFF\xFF"),
       Text("123456789\x60\xCE\xC1\xF3"),
       0xF3C1CE60},
      {"crc32 be at the start",
       {0x100, Crc32, true},
       Text("\x11\x22\x33\x44" "123456789"),
       Text("\x22\x89\x6B\x0A" "123456789"),
       0x22896B0A},
  };
  for (const Case& c : cases) {
    Bytes range = c.range;
    EXPECT_EQ(InsertSum(c.field, range, 0x100), c.value) << c.name;
    EXPECT_EQ(range, c.after) << c.name;
    // A firmware's check gives the same value again, whatever the field holds.
    Bytes again = range;
    // This time the field holds the sum itself instead of the old bytes.
    EXPECT_EQ(InsertSum(c.field, again, 0x100), c.value) << c.name;
    // Taken in pieces, split anywhere.
    for (std::size_t split = 0; split <= c.range.size(); ++split) {
      // The splits include an empty first or last piece and cuts within the field, so the position
      // has to carry over from one Add to the next.
      SumOfRange sum(c.field, 0x100);
      sum.Add(std::span(c.range).first(split));
      sum.Add(std::span(c.range).subspan(split));
      EXPECT_EQ(sum.Value(), c.value) << c.name << " split at " << split;
    }
  }
  EXPECT_EQ(SumBytes(Sum16), 2u);
  EXPECT_EQ(SumBytes(Crc32), 4u);
  EXPECT_EQ(SumBytes(Zero8), 1u);
}

TEST(InsertedSum, InsideIsTheWholeFieldInTheRange) {
  // A field that fills the range exactly is inside.
  EXPECT_TRUE(Inside(0x100, 2, 0x100, 2));
  EXPECT_TRUE(Inside(0x1FFE, 2, 0, 0x2000));
  // The second byte would be at 0x2000, one past the end.
  EXPECT_FALSE(Inside(0x1FFF, 2, 0, 0x2000));
  EXPECT_FALSE(Inside(0xFF, 1, 0x100, 0x10));
  // 0xFFFFFFFF + 4 would wrap to 3 in 32 bits and seem to fit; four bytes from 0xFFFFFFFC end
  // exactly at the top.
  EXPECT_FALSE(Inside(0xFFFFFFFF, 4, 0, 0x100000000));
  EXPECT_TRUE(Inside(0xFFFFFFFC, 4, 0, 0x100000000));
}

}  // namespace
}  // namespace q19::datafile
