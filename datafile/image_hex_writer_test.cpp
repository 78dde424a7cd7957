// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_hex_writer.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"
#include "datafile/image_hex_reader.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::HexRecord;
using testing::ImageOf;
using testing::Lines;
using testing::Pattern;

using testing::Bytes;

// These tests compare the writer's text with exact lines, some from HexRecord and some spelled out
// so that the checksums are fixed independently, and then read written text back with
// ReadIntelHex. Options and Written keep the cases short: one fills in the options, the other
// writes to a string and expects success. Refused options and a failing sink call WriteIntelHex
// directly, since Written would report them as failures.
HexWriteOptions Options(std::size_t recordSize, bool crlf = false, std::optional<StartAddress> start = {}) {
  HexWriteOptions options;
  options.recordSize = recordSize;
  options.crlf = crlf;
  options.start = start;
  return options;
}

std::string Written(const DataImage& image, const HexWriteOptions& options = {}) {
  std::string text;
  StringSink sink(text);
  EXPECT_EQ(WriteIntelHex(image, options, sink), WriteOutcome::Written);
  return text;
}

TEST(ImageHexWriter, BelowSixtyFourKiBNoBaseRecord) {
  // 02 + 01 + 00 + 00 + 01 + AB is 0xAF, and 0x100 - 0xAF gives the 51 at the end.
  EXPECT_EQ(Written(ImageOf({{0x0100, {0x01, 0xAB}}})), ":0201000001AB51\n:00000001FF\n");
  EXPECT_EQ(Written(DataImage{}), ":00000001FF\n");
}

TEST(ImageHexWriter, RecordsOfSixteenBytesTheLastWithWhatIsLeft) {
  // 17 bytes, one more than the default record holds, so a single byte is left for a second record
  // at 0x30.
  const Bytes data = Pattern(0x11);
  EXPECT_EQ(Written(ImageOf({{0x20, data}})),
            Lines({HexRecord(0, 0x20, Bytes(data.begin(), data.begin() + 16)), HexRecord(0, 0x30, {data[16]}),
                   ":00000001FF"}));
}

TEST(ImageHexWriter, AnO4RecordBeforeEachBlockAboveSixtyFourKiBAndNoRecordAcrossABoundary) {
  const Bytes data = Pattern(0x20);
  // The 32 bytes from 0xFFF0 reach the boundary after 16, so the rest needs base 0x0001 and offset
  // 0.
  const std::string expected = Lines({HexRecord(0, 0xFFF0, Bytes(data.begin(), data.begin() + 16)),
                                      HexRecord(4, 0, {0x00, 0x01}), HexRecord(0, 0x0000, Bytes(data.begin() + 16, data.end())),
                                      HexRecord(4, 0, {0x08, 0x00}), HexRecord(0, 0x0000, {0x5A}), ":00000001FF"});
  EXPECT_EQ(Written(ImageOf({{0xFFF0, data}, {0x08000000, {0x5A}}})), expected);
  EXPECT_EQ(Written(ImageOf({{0x08000000, {0x5A}}})), Lines({":020000040800F2", ":010000005AA5", ":00000001FF"}));
}

TEST(ImageHexWriter, SegmentRecordsAsKestrelWritesThem) {
  HexWriteOptions segments;
  segments.segments = true;
  // Two adjacent bytes on either side of 0x20000 need two segments: 0x1000 x 16 + 0xFFFF is
  // 0x1FFFF, and 0x2000 x 16 is 0x20000.
  EXPECT_EQ(Written(ImageOf({{0x1FFFF, {1, 2}}}), segments),
            Lines({":020000021000EC", HexRecord(0, 0xFFFF, {1}), ":020000022000DC", HexRecord(0, 0, {2}), ":00000001FF"}));
  std::string text;
  StringSink sink(text);
  // 0x100000 is the first address out of reach, and 0xFFFFF, written below with segment 0xF000,
  // the last within it.
  EXPECT_EQ(WriteIntelHex(ImageOf({{0x100000, {1}}}), segments, sink), WriteOutcome::AboveSegmentRange);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(Written(ImageOf({{0xFFFFF, {1}}}), segments), Lines({":02000002F0000C", HexRecord(0, 0xFFFF, {1}), ":00000001FF"}));
}

TEST(ImageHexWriter, RecordSizeLineEndAndStartAddress) {
  const DataImage image = ImageOf({{0, Pattern(600)}});
  const std::string text = Written(image, Options(255, true, StartAddress{StartAddress::Linear, 0x08000191}));
  EXPECT_EQ(text.substr(0, 9), ":FF000000");
  // The last 34 characters are the start record, 19 and its CR LF, and the end record, 11 and its
  // CR LF.
  EXPECT_EQ(text.substr(text.size() - 34), ":04000005080001915D\r\n:00000001FF\r\n");
  // Equal counts show that no line went out with a bare LF.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  EXPECT_NE(Written(image, Options(16, false, StartAddress{StartAddress::Segmented, 0x12345678})).find(":0400000312345678E5\n"),
            std::string::npos);
  // The nearest sizes outside 1 to 255.
  for (const std::size_t size : {std::size_t{0}, std::size_t{256}}) {
    std::string out;
    StringSink sink(out);
    EXPECT_EQ(WriteIntelHex(image, Options(size), sink), WriteOutcome::BadRecordSize) << size;
  }
}

TEST(ImageHexWriter, ReadsBackIntoTheSameImage) {
  // The runs cover a plain low one, one that goes through three 64 KiB blocks, one far above, and
  // one that ends on 0xFFFFFFFF.
  const DataImage image = ImageOf({{0x10, Pattern(0x30, 1)},
                                   {0xFFF0, Pattern(0x20010, 2)},
                                   {0x08000000, Pattern(100, 3)},
                                   {0xFFFFFFF0, Pattern(16, 4)}});
  for (const std::size_t size : {1, 16, 32, 255}) {
    DataImage back;
    const LoadResult result = ReadIntelHex(Written(image, Options(size)), back);
    ASSERT_TRUE(result.Ok()) << size << " line " << result.line;
    EXPECT_EQ(Contents(back), Contents(image)) << size;
  }
}

TEST(ImageHexWriter, AFailedWriteStopsTheWriter) {
  struct FailingSink final : ImageSink {
    int writes = 0;
    // Takes the first write and refuses the second.
    bool Write(std::string_view) override { return ++writes < 2; }
  } sink;
  EXPECT_EQ(WriteIntelHex(ImageOf({{0, Pattern(64)}}), {}, sink), WriteOutcome::SinkFailed);
  // 64 bytes would make four data records; two writes mean that neither another record nor the end
  // record was tried after the failure.
  EXPECT_EQ(sink.writes, 2);
}

}  // namespace
}  // namespace q19::datafile
