// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/file_io.h"

#include <gtest/gtest.h>

#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

TEST(InFile, LooksAheadAndFailsPastTheEnd) {
  InFile file = InFile::fromBytes("abc");
  EXPECT_TRUE(file.hasAtLeast(3));
  EXPECT_FALSE(file.hasAtLeast(4));
  std::uint8_t b = 0;
  ASSERT_EQ(ReadByteOrFail(file, b), IoStatus::Ok);
  EXPECT_EQ(b, 'a');
  std::uint8_t two[2];
  EXPECT_EQ(ReadBytesOrFail(file, two, 3), IoStatus::FileAbort);
  ASSERT_EQ(ReadBytesOrFail(file, two, 2), IoStatus::Ok);
  EXPECT_EQ(two[1], 'c');
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(ReadByteOrFail(file, b), IoStatus::FileAbort);
  EXPECT_FALSE(file.readError());
}

TEST(InFile, ReadsFilesLongerThanItsBufferAndRefusesDirectories) {
  testing::TempDir dir;
  const auto path = dir.file("big.bin");
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testing::WriteFile(path, bytes);

  auto file = InFile::open(path);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(SkipBytesOrFail(*file, 65535), IoStatus::Ok);
  EXPECT_TRUE(file->hasAtLeast(200000 - 65535));
  std::string back(200000 - 65535, '\0');
  ASSERT_EQ(ReadBytesOrFail(*file, reinterpret_cast<std::uint8_t*>(back.data()), back.size()), IoStatus::Ok);
  EXPECT_EQ(back, bytes.substr(65535));
  EXPECT_TRUE(file->atEnd());

  EXPECT_FALSE(InFile::open(dir.path().string()).has_value());
  EXPECT_FALSE(InFile::open(dir.file("missing")).has_value());
}

TEST(InFile, RewindsToItsMarkAcrossRefills) {
  testing::TempDir dir;
  const auto path = dir.file("big.bin");
  std::string bytes(150000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  testing::WriteFile(path, bytes);

  auto file = InFile::open(path);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(SkipBytesOrFail(*file, 10), IoStatus::Ok);
  file->mark();
  ASSERT_EQ(SkipBytesOrFail(*file, 100000), IoStatus::Ok);  // past the first refill
  file->rewind();
  std::string back(bytes.size() - 10, '\0');
  ASSERT_EQ(ReadBytesOrFail(*file, reinterpret_cast<std::uint8_t*>(back.data()), back.size()), IoStatus::Ok);
  EXPECT_EQ(back, bytes.substr(10));
  EXPECT_TRUE(file->atEnd());
}

TEST(OutFile, WritesFailOnAFullDevice) {
  auto file = OutFile::create("/dev/full");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(WriteBytesOrFail(*file, "x"), IoStatus::FileAbort);
  OutFile memory = OutFile::inMemory(4);
  EXPECT_EQ(WriteBytesOrFail(memory, "abc"), IoStatus::Ok);
  EXPECT_EQ(WriteBytesOrFail(memory, "de"), IoStatus::FileAbort);
  EXPECT_EQ(memory.memory(), "abcd");
}

}  // namespace
}  // namespace q19::fontconv
