// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/binary_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "datafile/test_support.h"

namespace q19::datafile {
namespace {

using testing::BufferBytes;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

DataFile Open(const std::string& name) {
  int error = 0;
  DataFile file = DataFile::OpenForReading(name, error);
  EXPECT_TRUE(file.IsOpen()) << name << ": " << error;
  return file;
}

TEST(LoadBinaryBytes, MovesPiecesAndKeepsWhatTheFileDoesNotReach) {
  ScratchDir dir;
  const std::string bytes = PatternBytes(0x18003);  // three pieces and a bit
  WriteFile(dir / "image.bin", bytes);
  struct Case {
    std::int64_t fileStart;
    std::int32_t bufferStart, length;
    std::int32_t delivered;  // bytes the file still holds from fileStart
  };
  const Case cases[] = {
      {0, 0, 0x800, 0x800}, {0, 0, 0x20000, 0x18003}, {0x7FFF, 0x10, 0x8002, 0x8002},
      {0x18000, 0x1FFFE, 2, 2}, {0x18002, 0, 0x100, 1}, {5, 0, 0, 0}, {5, 0, -3, 0},
  };
  for (const Case& c : cases) {
    DataFile file = Open(dir / "image.bin");
    auto buffer = DataBuffer::AllocateBuffer();
    ASSERT_TRUE(LoadBinaryBytes(file, {c.fileStart, c.bufferStart, c.length}, *buffer));
    EXPECT_EQ(BufferBytes(*buffer, c.bufferStart, c.delivered),
              bytes.substr(static_cast<std::size_t>(c.fileStart), static_cast<std::size_t>(c.delivered)))
        << c.fileStart << " " << c.length;
    EXPECT_EQ(buffer->GetBufferByte(c.bufferStart + c.delivered), 0xFF) << c.fileStart << " " << c.length;
    EXPECT_EQ(buffer->GetBufferByte(c.bufferStart - 1), 0xFF);
  }
}

TEST(LoadAlternateBytes, TakesEverySecondByteFromTheRightParity) {
  ScratchDir dir;
  WriteFile(dir / "pair.bin", "0123456789");
  struct Case {
    LoadMode mode;
    std::int64_t fileStart;
    std::int32_t length;
    std::string expected;  // buffer bytes from address 0
  };
  const Case cases[] = {
      {LoadMode::OddBytes, 0, 5, "13579"},
      {LoadMode::OddBytes, 1, 5, "13579"},
      {LoadMode::OddBytes, 2, 4, "3579"},
      {LoadMode::EvenBytes, 0, 5, "02468"},
      {LoadMode::EvenBytes, 1, 4, "2468"},
      {LoadMode::EvenBytes, 6, 6, "688888"},       // past the end: the byte read last
      {LoadMode::OddBytes, 9, 3, "999"},
      {LoadMode::EvenBytes, 9, 2, "\xFF\xFF"},     // moved onto the end: nothing was read
      {LoadMode::OddBytes, 0, 0, ""},
  };
  for (const Case& c : cases) {
    DataFile file = Open(dir / "pair.bin");
    auto buffer = DataBuffer::AllocateBuffer();
    ASSERT_TRUE(LoadAlternateBytes(file, c.mode, {c.fileStart, 0, c.length}, *buffer));
    EXPECT_EQ(BufferBytes(*buffer, 0, static_cast<std::int32_t>(c.expected.size()) + 1), c.expected + "\xFF")
        << static_cast<int>(c.mode) << " from " << c.fileStart;
  }
}

TEST(LoadAlternateBytes, AWholeBufferFromAFileTwiceItsSize) {
  ScratchDir dir;
  const std::string bytes = PatternBytes(0x40000);
  WriteFile(dir / "wide.bin", bytes);
  DataFile file = Open(dir / "wide.bin");
  auto buffer = DataBuffer::AllocateBuffer();
  ASSERT_TRUE(LoadAlternateBytes(file, LoadMode::OddBytes, {0, 0, BufferSize}, *buffer));
  for (std::int32_t a = 0; a < BufferSize; ++a) {
    ASSERT_EQ(buffer->GetBufferByte(a), static_cast<std::uint8_t>(bytes[2 * static_cast<std::size_t>(a) + 1])) << a;
  }
}

TEST(SaveBinaryBytes, WritesTheRangeAndReplacesAnOldFile) {
  ScratchDir dir;
  const auto buffer = testing::PatternBuffer(1);
  struct Case {
    std::int32_t start, length;
  };
  for (const Case& c : {Case{0, BufferSize}, Case{0x7FFF, 0x8002}, Case{0x1FFFF, 1}, Case{3, 0}, Case{3, -1}}) {
    WriteFile(dir / "out.bin", std::string(0x30000, 'x'));
    int error = 0;
    DataFile file = DataFile::Create(dir / "out.bin", error);
    ASSERT_TRUE(file.IsOpen()) << error;
    ASSERT_TRUE(SaveBinaryBytes(file, *buffer, c.start, c.length));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(dir / "out.bin"), BufferBytes(*buffer, c.start, c.length > 0 ? c.length : 0)) << c.start;
  }
}

TEST(SaveBinaryBytes, AFullDiskIsReportedAsSuch) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int error = 0;
  DataFile file = DataFile::Create("/dev/full", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  const auto buffer = DataBuffer::AllocateBuffer();
  const IoResult result = SaveBinaryBytes(file, *buffer, 0, 0x10);
  EXPECT_EQ(result.kind, IoResult::DiskFull);
  EXPECT_EQ(result.error, ENOSPC);
}

TEST(DataFile, OnlyRegularFilesOpenForReading) {
  ScratchDir dir;
  int error = 0;
  EXPECT_FALSE(DataFile::OpenForReading(dir.Path().string(), error).IsOpen());
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(DataFile::OpenForReading(dir / "missing", error).IsOpen());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(DataFile::Create(dir / "no/such/dir", error).IsOpen());
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace q19::datafile
