// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/intel_hex_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/intel_hex_reader.h"
#include "datafile/test_support.h"

namespace q19::datafile {
namespace {

// These tests run HexWriter against a sink held in memory and compare the records it produced.
// Save uses a new sink and writer for each call, expects success and passes the text through
// Lines, so expectations hold whole records without their line ends. Many of them rest on a newly
// allocated buffer reading 0xFF throughout. The last test sends the text on through TextLineReader
// and LoadHexRecords and compares buffers instead of text.
class StringSink final : public TextSink {
 public:
  bool Write(std::string_view text) override {
    // The counter falls with each accepted write and 0 refuses: after FailAfter(2) two writes pass
    // and the third returns false, its text not kept. Starting from -1 it moves away from 0, so no
    // write is refused.
    if (failAfter_ == 0) return false;
    --failAfter_;
    text_.append(text);
    return true;
  }
  void FailAfter(int writes) { failAfter_ = writes; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int failAfter_ = -1;  // never
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // After the loop `start` is just past the last CR LF, so an unterminated tail shows up here:
  // "A\r\nB" leaves 3 against a size of 4.
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return lines;
}

std::vector<std::string> Save(const DataBuffer& buffer, std::int32_t start, std::int32_t length) {
  StringSink sink;
  HexWriter writer(sink);
  EXPECT_TRUE(writer.WriteRecords(buffer, start, length));
  return Lines(sink.Text());
}

TEST(HexWriter, ErasedBufferOf0x20AndOf0x11Bytes) {
  const auto erased = DataBuffer::AllocateBuffer();
  const std::string ff32(32, 'F');
  // Sixteen FF bytes add 0xFF0. With the count 0x10 the first sum is 0x1000, low byte 00, checksum
  // 00; the address byte 0x10 makes the second 0x1010, checksum F0.
  EXPECT_EQ(Save(*erased, 0, 0x20),
            (std::vector<std::string>{":10000000" + ff32 + "00", ":10001000" + ff32 + "F0", ":00000001FF"}));
  EXPECT_EQ(Save(*erased, 0, 0x11),
            (std::vector<std::string>{":10000000" + ff32 + "00", ":01001000FFF0", ":00000001FF"}));
}

TEST(HexWriter, UpperCaseDigitsAndChecksumsOfData) {
  auto buffer = DataBuffer::AllocateBuffer();
  const std::uint8_t bytes[] = {0x3A, 0xBC, 0xDE, 0x0F};
  for (int i = 0; i < 4; ++i) buffer->PutBufferByte(0x1234 + i, bytes[i]);
  // 04+12+34+3A+BC+DE+0F is 0x22D, and 0x100 - 0x2D gives D3.
  EXPECT_EQ(Save(*buffer, 0x1234, 4), (std::vector<std::string>{":041234003ABCDE0FD3", ":00000001FF"}));
}

TEST(HexWriter, WholeBufferHasOneSegmentRecordAtTheBoundary) {
  const auto buffer = testing::PatternBuffer();
  const std::vector<std::string> lines = Save(*buffer, 0, 0x20000);
  // Each 64 KiB half takes 4096 records of 16 bytes; the segment record and the end record make up
  // the rest. An extra empty record at the boundary would break this count.
  ASSERT_EQ(lines.size(), 4096u + 1 + 4096 + 1);
  // The value 1000 is in units of 16 bytes, so it stands for 0x10000, and data addresses start
  // again from 0000 after it. Checksum: 02+02+10 is 0x14, giving EC.
  EXPECT_EQ(lines[4096], ":020000021000EC");
  EXPECT_EQ(lines.back(), ":00000001FF");
  EXPECT_EQ(lines[0].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[4095].substr(0, 9), ":10FFF000");
  EXPECT_EQ(lines[4097].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[8192].substr(0, 9), ":10FFF000");
  int dataRecords = 0;
  for (const std::string& line : lines) {
    if (!line.starts_with(":10")) continue;
    ++dataRecords;
    // A colon and two digits for each of 21 bytes: count, two address bytes, type, 16 data bytes
    // and checksum, so 1 + 42.
    EXPECT_EQ(line.size(), 43u) << line;
  }
  EXPECT_EQ(dataRecords, 8192);
}

TEST(HexWriter, FromTheSecondSegmentStartsWithAnEmptyRecordBetweenSegmentRecords) {
  const auto erased = DataBuffer::AllocateBuffer();
  const std::vector<std::string> lines = Save(*erased, 0x10000, 0x11);
  // The start address calls for a segment record, and the same address is also a boundary, which
  // writes the pending record, still empty, and the segment record again.
  EXPECT_EQ(lines, (std::vector<std::string>{":020000021000EC", ":0000000000", ":020000021000EC",
                                             ":10000000" + std::string(32, 'F') + "00", ":01001000FFF0",
                                             ":00000001FF"}));
}

TEST(HexWriter, ARecordPendingAtTheBoundaryIsCutThere) {
  const auto erased = DataBuffer::AllocateBuffer();
  const std::vector<std::string> lines = Save(*erased, 0xFFF8, 0x10);
  // Eight bytes lie on each side of 0x10000. The cut keeps a record from running past offset FFFF
  // of its segment.
  EXPECT_EQ(lines, (std::vector<std::string>{":08FFF800FFFFFFFFFFFFFFFF09", ":020000021000EC",
                                             ":08000000FFFFFFFFFFFFFFFF00", ":00000001FF"}));
}

TEST(HexWriter, ALengthOfZeroOrLessWritesTheEmptyRecordAndTheEnd) {
  const auto erased = DataBuffer::AllocateBuffer();
  EXPECT_EQ(Save(*erased, 0, 0), (std::vector<std::string>{":0000000000", ":00000001FF"}));
  // The empty record still carries the start address, so its checksum is not 00: 12+34 is 0x46,
  // giving BA.
  EXPECT_EQ(Save(*erased, 0x1234, -5), (std::vector<std::string>{":00123400BA", ":00000001FF"}));
  EXPECT_EQ(Save(*erased, 0x10005, 0),
            (std::vector<std::string>{":020000021000EC", ":00000500FB", ":00000001FF"}));
}

TEST(HexWriter, StopsAtTheFirstLineThatCannotBeWritten) {
  const auto erased = DataBuffer::AllocateBuffer();
  StringSink sink;
  sink.FailAfter(2);
  HexWriter writer(sink);
  EXPECT_FALSE(writer.WriteRecords(*erased, 0, 0x100));
  // Lines also checks that the text ends in CR LF, so this shows two whole lines and no part of a
  // third.
  EXPECT_EQ(Lines(sink.Text()).size(), 2u);
}

// What the writer writes, the reader reads back into the same places.
TEST(HexWriter, RoundTripsAcrossTheBoundaryAndWithGaps) {
  const auto source = testing::PatternBuffer(3);
  struct Case {
    std::int32_t start, length;
  };
  // The ranges cover the whole buffer, 16 bytes before the boundary and 17 after it, one byte on
  // each side, the first and last bytes of the second segment, and an unaligned start with an odd
  // length.
  const Case cases[] = {{0, BufferSize}, {0xFFF0, 0x21}, {0xFFFF, 2}, {0x10000, 1}, {0x1FFFF, 1}, {7, 0x123}};
  for (const Case& c : cases) {
    StringSink sink;
    HexWriter writer(sink);
    ASSERT_TRUE(writer.WriteRecords(*source, c.start, c.length));
    auto loaded = DataBuffer::AllocateBuffer();
    MemoryReader text(sink.Text());
    TextLineReader reader(text, LongestHexRecord);
    ASSERT_EQ(LoadHexRecords(reader, {0, 0, BufferSize}, *loaded), HexLoadOutcome::Loaded) << c.start;
    EXPECT_EQ(testing::BufferBytes(*loaded, c.start, c.length), testing::BufferBytes(*source, c.start, c.length))
        << c.start;
    EXPECT_EQ(loaded->GetBufferByte(c.start - 1), 0xFF) << c.start;  // outside reads 0xFF too
    EXPECT_EQ(loaded->GetBufferByte(c.start + c.length), 0xFF) << c.start;
  }
}

}  // namespace
}  // namespace q19::datafile
