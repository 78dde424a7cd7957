// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/file_io.h"

#include <gtest/gtest.h>

#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

// Checks look-ahead, refills, marks and failing writes, on short byte strings, on temporary files
// longer than one 65536-byte chunk and on /dev/full. The long-file tests compare what they read
// back with the bytes written, so that a byte lost or repeated while the buffer shifts shows up.
TEST(InFile, LooksAheadAndFailsPastTheEnd) {
  InFile file = InFile::FromBytes("abc");
  EXPECT_TRUE(file.HasAtLeast(3));
  EXPECT_FALSE(file.HasAtLeast(4));
  std::uint8_t b = 0;
  ASSERT_EQ(ReadByteOrFail(file, b), IoStatus::Ok);
  EXPECT_EQ(b, 'a');
  std::uint8_t two[2];
  // Two bytes are left, so asking for three fails before anything is copied into the two-byte
  // array, and both are still there for the next call.
  EXPECT_EQ(ReadBytesOrFail(file, two, 3), IoStatus::FileAbort);
  ASSERT_EQ(ReadBytesOrFail(file, two, 2), IoStatus::Ok);
  EXPECT_EQ(two[1], 'c');
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(ReadByteOrFail(file, b), IoStatus::FileAbort);
  EXPECT_FALSE(file.ReadError());
}

TEST(InFile, ReadsFilesLongerThanItsBufferAndRefusesDirectories) {
  testing::TempDir dir;
  const auto path = dir.File("big.bin");
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testing::WriteFile(path, bytes);

  auto file = InFile::Open(path);
  ASSERT_TRUE(file.has_value());
  // When the first read fills its chunk, this leaves one byte unread, which the next look-ahead
  // must move to the front before it appends more.
  ASSERT_EQ(SkipBytesOrFail(*file, 65535), IoStatus::Ok);
  EXPECT_TRUE(file->HasAtLeast(200000 - 65535));
  std::string back(200000 - 65535, '\0');
  ASSERT_EQ(ReadBytesOrFail(*file, reinterpret_cast<std::uint8_t*>(back.data()), back.size()), IoStatus::Ok);
  EXPECT_EQ(back, bytes.substr(65535));
  EXPECT_TRUE(file->AtEnd());

  EXPECT_FALSE(InFile::Open(dir.Path().string()).has_value());
  EXPECT_FALSE(InFile::Open(dir.File("missing")).has_value());
}

TEST(InFile, RewindsToItsMarkAcrossRefills) {
  testing::TempDir dir;
  const auto path = dir.File("big.bin");
  std::string bytes(150000, '\0');
  // i * 7 alone repeats every 256 bytes; adding i / 256 makes neighbouring blocks differ, so a
  // shift by one block is noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  testing::WriteFile(path, bytes);

  auto file = InFile::Open(path);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(SkipBytesOrFail(*file, 10), IoStatus::Ok);
  file->Mark();
  ASSERT_EQ(SkipBytesOrFail(*file, 100000), IoStatus::Ok);  // past the first refill
  file->Rewind();
  std::string back(bytes.size() - 10, '\0');
  ASSERT_EQ(ReadBytesOrFail(*file, reinterpret_cast<std::uint8_t*>(back.data()), back.size()), IoStatus::Ok);
  EXPECT_EQ(back, bytes.substr(10));
  EXPECT_TRUE(file->AtEnd());
}

TEST(OutFile, WritesFailOnAFullDevice) {
  auto file = OutFile::Create("/dev/full");
  // On Linux this device opens normally and refuses each write for lack of space.
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(WriteBytesOrFail(*file, "x"), IoStatus::FileAbort);
  OutFile memory = OutFile::InMemory(4);
  EXPECT_EQ(WriteBytesOrFail(memory, "abc"), IoStatus::Ok);
  EXPECT_EQ(WriteBytesOrFail(memory, "de"), IoStatus::FileAbort);
  EXPECT_EQ(memory.Memory(), "abcd");
}

}  // namespace
}  // namespace q19::fontconv
