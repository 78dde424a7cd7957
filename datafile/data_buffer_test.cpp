// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_buffer.h"

#include <gtest/gtest.h>

namespace q19::datafile {
namespace {

// Pins the erased state of a new buffer and the bounds of single-byte access, with a fresh buffer
// in each test.
TEST(DataBuffer, StartsErasedAcrossEveryPiece) {
  auto buffer = DataBuffer::AllocateBuffer();
  ASSERT_TRUE(buffer);
  // The first and last bytes, and both sides of the boundaries at 0x8000 and 0x10000.
  for (std::int32_t a : {0, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x1FFFF}) EXPECT_EQ(buffer->GetBufferByte(a), 0xFF) << a;
}

TEST(DataBuffer, StoresAtTheLastAddressOnly) {
  auto buffer = DataBuffer::AllocateBuffer();
  buffer->PutBufferByte(0x1FFFF, 0x00);
  EXPECT_EQ(buffer->GetBufferByte(0x1FFFF), 0x00);
  EXPECT_EQ(buffer->GetBufferByte(0x1FFFE), 0xFF);
}

TEST(DataBuffer, AddressesOutsideNeverReachMemory) {
  auto buffer = DataBuffer::AllocateBuffer();
  // One past the end and one before the start: neither 0x12 may come back below.
  buffer->PutBufferByte(BufferSize, 0x12);
  buffer->PutBufferByte(-1, 0x12);
  EXPECT_EQ(buffer->GetBufferByte(BufferSize), 0xFF);
  EXPECT_EQ(buffer->GetBufferByte(-1), 0xFF);
}

}  // namespace
}  // namespace q19::datafile
