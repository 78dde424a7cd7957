// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/range_commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace q19::kestrel {
namespace {

// A buffer whose byte at address a is a & 0xFF below 0x100, so copies show where they came from.
std::unique_ptr<DataBuffer> Counting() {
  auto buffer = DataBuffer::AllocateBuffer();
  for (std::int32_t a = 0; a < 0x100; ++a) buffer->PutBufferByte(a, static_cast<std::uint8_t>(a));
  return buffer;
}

// Returns `count` bytes starting at `from`, so a whole stretch can be compared in one expectation
// and a failure shows the actual values.
std::vector<std::uint8_t> Bytes(const DataBuffer& buffer, std::int32_t from, std::int32_t count) {
  std::vector<std::uint8_t> out;
  for (std::int32_t a = from; a < from + count; ++a) out.push_back(buffer.GetBufferByte(a));
  return out;
}

TEST(FillRange, FillsInclusiveAndNothingWhenFirstIsAboveLast) {
  auto buffer = Counting();
  FillRange(*buffer, 0x10, 0x12, 0x5A);
  // The five bytes start one below the range and end one above it, so a fill that ran over either
  // end would show.
  EXPECT_EQ(Bytes(*buffer, 0x0F, 5), (std::vector<std::uint8_t>{0x0F, 0x5A, 0x5A, 0x5A, 0x13}));
  FillRange(*buffer, 0x31, 0x30, 0x00);
  EXPECT_EQ(Bytes(*buffer, 0x30, 2), (std::vector<std::uint8_t>{0x30, 0x31}));
  // Covers the full buffer, with BufferSize - 1 as the inclusive last address; the first, a middle
  // and the last byte are sampled.
  FillRange(*buffer, 0, BufferSize - 1, 0x00);
  for (std::int32_t a : {0, 0xFFFF, 0x1FFFF}) EXPECT_EQ(buffer->GetBufferByte(a), 0x00);
}

TEST(MoveRange, ForwardCopyWithItsOverlapRules) {
  struct Case {
    const char* what;
    std::int32_t first, last, destination, checkFrom;
    std::vector<std::uint8_t> expected;
  };
  // Where something is copied, the expected bytes run past the end of the destination. Moving
  // 0x40..0x45 to 0x42 writes 0x42..0x47, and the closing 0x48 must be untouched.
  const Case cases[] = {
      {"inside the source above its start repeats the first bytes", 0x00, 0x0F, 0x01, 0x00,
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x11}},
      {"below the source shifts down", 0x01, 0x10, 0x00, 0x00,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
        0x10, 0x11}},
      {"two bytes apart repeats a pair", 0x40, 0x45, 0x42, 0x40, {0x40, 0x41, 0x40, 0x41, 0x40, 0x41, 0x40, 0x41, 0x48}},
      {"outside the source is an exact copy", 0x20, 0x23, 0x80, 0x7F, {0x7F, 0x20, 0x21, 0x22, 0x23, 0x84}},
      {"first above last changes nothing", 0x21, 0x20, 0x00, 0x00, {0x00, 0x01}},
  };
  for (const auto& c : cases) {
    // A new buffer for each case, since the moves overwrite the counting pattern that the expected
    // values rely on.
    auto buffer = Counting();
    MoveRange(*buffer, c.first, c.last, c.destination);
    EXPECT_EQ(Bytes(*buffer, c.checkFrom, static_cast<std::int32_t>(c.expected.size())), c.expected) << c.what;
  }
}

TEST(MoveRange, StopsAtTheBuffersLastByte) {
  auto buffer = Counting();
  MoveRange(*buffer, 0x00, 0x0F, 0x1FFFC);  // 16 bytes, room for 4
  // Starts one byte below the destination: 0x1FFFB still reads 0xFF, and the four bytes up to
  // 0x1FFFF hold the first four of the source.
  EXPECT_EQ(Bytes(*buffer, 0x1FFFB, 5), (std::vector<std::uint8_t>{0xFF, 0x00, 0x01, 0x02, 0x03}));
  EXPECT_EQ(Bytes(*buffer, 0x00, 2), (std::vector<std::uint8_t>{0x00, 0x01}));  // the source is intact
}

}  // namespace
}  // namespace q19::kestrel
