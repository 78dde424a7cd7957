// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/checksums.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace q19::datafile {
namespace {

// Checks both checksums against fixed values, then on a run long enough to wrap the sum and split
// in two for the CRC. Bytes only views the text, so the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The check values of the CRC catalogue and sums worked by hand.
TEST(Checksums, KnownValues) {
  struct Case {
    std::string_view bytes;
    std::uint16_t sum16;
    std::uint32_t crc32;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"123456789", 0x01DD, 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x0FD9, 0x414FA339},
      {std::string_view("\xFF\xFF", 2), 0x01FE, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sum16(Bytes(c.bytes)), c.sum16) << c.bytes;
    EXPECT_EQ(Crc32(Bytes(c.bytes)), c.crc32) << c.bytes;
  }
}

TEST(Checksums, TheSumWrapsAt16BitsAndTheCrcTakesPieces) {
  const std::vector<std::uint8_t> erased(0x20000, 0xFF);
  // 0x20000 bytes of 0xFF add up to 0x1FE0000, whose low 16 bits are 0.
  EXPECT_EQ(Sum16(erased), static_cast<std::uint16_t>(0x20000u * 0xFF));
  const std::span<const std::uint8_t> all(erased);
  // The CRC of the first 0x1234 bytes seeds the rest.
  EXPECT_EQ(Crc32(all.subspan(0x1234), Crc32(all.first(0x1234))), Crc32(all));
}

}  // namespace
}  // namespace q19::datafile
