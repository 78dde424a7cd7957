// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/srecord_writer.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"
#include "datafile/srecord_reader.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;
using testing::Lines;
using testing::Pattern;
using testing::Srecord;

using testing::Bytes;

// These tests write images to a string with WriteSrecords and compare the text with expected
// lines, or load it again with ReadSrecords and compare the images. Options and WithHeader change
// a few settings and leave the others at their defaults. Written expects success, so the tests of
// refused record sizes call WriteSrecords themselves.
SrecordWriteOptions Options(std::size_t recordSize, std::uint32_t start = 0, bool crlf = false) {
  SrecordWriteOptions options;
  options.recordSize = recordSize;
  options.start = start;
  options.crlf = crlf;
  return options;
}

SrecordWriteOptions WithHeader(std::string header) {
  SrecordWriteOptions options;
  options.header = std::move(header);
  return options;
}

// A failed expectation here does not stop the test; the text gathered so far is still returned and
// compared.
std::string Written(const DataImage& image, const SrecordWriteOptions& options = {}) {
  std::string text;
  StringSink sink(text);
  EXPECT_EQ(WriteSrecords(image, options, sink), WriteOutcome::Written);
  return text;
}

TEST(SrecordWriter, HeaderDataCountAndEnd) {
  // The header checksum: 06+48+44+52 is 0xE4, whose complement is 1B.
  EXPECT_EQ(Written(ImageOf({{0x1234, {1, 2}}}), WithHeader("HDR")),
            Lines({"S00600004844521B", Srecord(1, 2, 0x1234, {1, 2}), "S5030001FB", "S9030000FC"}));
  // An empty image still gets its header, a count of 0 and the end record, each with the sum 03
  // and so the checksum FC.
  EXPECT_EQ(Written(DataImage{}), Lines({"S0030000FC", "S5030000FC", "S9030000FC"}));
}

TEST(SrecordWriter, OneDataTypeChosenByTheHighestAddress) {
  struct Case {
    std::uint32_t start;
    std::size_t length;
    int type;
  };
  // The pairs sit on either side of each limit: the last bytes are at 0xFFFF (S1), 0x10000 and
  // 0xFFFFFF (S2), 0x1000000 and 0xFFFFFFFF (S3).
  for (const Case& c : {Case{0, 0x10000, 1}, Case{0xFFFF, 2, 2}, Case{0xFFFFF0, 0x10, 2}, Case{0xFFFFFF, 2, 3},
                        Case{0xFFFFFFF0, 16, 3}}) {
    // The byte at 0 would fit an S1, so in the higher cases it shows that low data takes the wide
    // type too.
    const DataImage image = ImageOf({{0, {0xAA}}, {c.start, Pattern(c.length)}});
    const std::string text = Written(image);
    const std::string dataMark = "\nS" + std::to_string(c.type);
    const std::string endMark = "\nS" + std::to_string(10 - c.type);
    EXPECT_NE(text.find(dataMark), std::string::npos) << c.start;
    for (const int other : {1, 2, 3}) {
      if (other == c.type) continue;
      EXPECT_EQ(text.find("\nS" + std::to_string(other)), std::string::npos) << c.start;
    }
    // Searching back from size - 2 skips the final LF and finds the one before the last line, so
    // equality means the end record starts that line.
    EXPECT_EQ(text.rfind(endMark), text.rfind('\n', text.size() - 2)) << c.start;  // the last line
  }
}

TEST(SrecordWriter, ALeastTypeWidensTheRecordsButNeverNarrowsThem) {
  const DataImage low = ImageOf({{0x100, {1, 2}}});
  const DataImage high = ImageOf({{0x123456, {1, 2}}});
  struct Case {
    const DataImage* image;
    int least;
    std::string_view data;
    std::string_view end;
  };
  // The low image needs just S1 and follows `least` upward; the high one needs S2 and keeps it
  // although 1 is asked for.
  for (const Case& c : {Case{&low, 1, "\nS1", "\nS9"}, Case{&low, 2, "\nS2", "\nS8"}, Case{&low, 3, "\nS3", "\nS7"},
                        Case{&high, 1, "\nS2", "\nS8"}}) {
    SrecordWriteOptions options;
    options.leastType = c.least;
    const std::string text = Written(*c.image, options);
    EXPECT_NE(text.find(c.data), std::string::npos) << c.least << text;
    EXPECT_NE(text.find(c.end), std::string::npos) << c.least << text;
  }
}

TEST(SrecordWriter, ThirtyTwoBytesARecordByDefault) {
  const Bytes data = Pattern(40);
  // The 40 bytes split into 32 and 8, the second record starting 0x20 higher, and the S5 counts 2.
  EXPECT_EQ(Written(ImageOf({{0x08000000, data}})),
            Lines({"S0030000FC", Srecord(3, 4, 0x08000000, Bytes(data.begin(), data.begin() + 32)),
                   Srecord(3, 4, 0x08000020, Bytes(data.begin() + 32, data.end())), "S5030002FA",
                   Srecord(7, 4, 0, {})}));
}

TEST(SrecordWriter, RecordSizeUpToWhatTheTypeHolds) {
  struct Case {
    std::uint32_t address;
    std::size_t largest;
  };
  // 255 less the checksum and 2, 3 or 4 address bytes. The 600 bytes make at least two full
  // records at each size.
  for (const Case& c : {Case{0, 252}, Case{0x10000, 251}, Case{0x1000000, 250}}) {
    const DataImage image = ImageOf({{c.address, Pattern(600)}});
    DataImage back;
    ASSERT_TRUE(ReadSrecords(Written(image, Options(c.largest)), back).Ok()) << c.address;
    EXPECT_EQ(Contents(back), Contents(image));
    std::string text;
    StringSink sink(text);
    EXPECT_EQ(WriteSrecords(image, Options(c.largest + 1), sink), WriteOutcome::BadRecordSize) << c.address;
    EXPECT_EQ(WriteSrecords(image, Options(0), sink), WriteOutcome::BadRecordSize) << c.address;
    // Still empty after both refusals, so not even the S0 line was written.
    EXPECT_TRUE(text.empty());
  }
}

TEST(SrecordWriter, TheStartAddressInTheEndRecordWidensTheTypeWhenItMust) {
  EXPECT_TRUE(Written(ImageOf({{0, {1}}}), Options(32, 0x1234)).ends_with("\nS9031234B6\n"));
  const std::string text = Written(ImageOf({{0, {1}}}), Options(32, 0x08000191, true));
  // The data at address 0 would fit an S1, but the start address needs 32 bits, so the data goes
  // out as S3 and the end as S7.
  EXPECT_EQ(text, "S0030000FC\r\nS3060000000001F8\r\nS5030001FB\r\nS7050800019160\r\n");
}

TEST(SrecordWriter, MoreThan65535RecordsAreCountedInAnS6) {
  const std::string text = Written(ImageOf({{0, Pattern(0x10001)}}), Options(1));
  // One byte a record makes 0x10001 records, one more than 0x10000 and too many for the 16-bit S5.
  // The last byte is at 0x10000, hence S2 data and an S8 end.
  EXPECT_TRUE(text.ends_with("\nS604010001F9\nS804000000FB\n")) << text.substr(text.size() - 40);
  DataImage back;
  EXPECT_TRUE(ReadSrecords(text, back).Ok());
}

TEST(SrecordWriter, ALongHeaderIsCutToWhatAnS0Holds) {
  const std::string text = Written(DataImage{}, WithHeader(std::string(300, 'x')));
  // The position of the first LF is the length of the S0 line: two characters, then two digits
  // each for the count, two address bytes, 252 header bytes and the checksum, 514 in all.
  EXPECT_EQ(text.find('\n'), 2u + 2 * (1 + 2 + 252 + 1));
}

TEST(SrecordWriter, ReadsBackIntoTheSameImage) {
  // Three runs with gaps between them; the middle one ends at 0x2FFFF and so crosses two 64 KiB
  // boundaries.
  const DataImage image = ImageOf({{0x10, Pattern(0x30, 1)}, {0xFFF0, Pattern(0x20010, 2)}, {0x08000000, Pattern(100, 3)}});
  // 250 is the most an S3 holds. Size 1 makes 131236 records and so an S6 count, while the other
  // sizes stay within an S5.
  for (const std::size_t size : {1, 16, 32, 250}) {
    DataImage back;
    const LoadResult result = ReadSrecords(Written(image, Options(size, 0x08000000)), back);
    ASSERT_TRUE(result.Ok()) << size << " line " << result.line;
    EXPECT_EQ(Contents(back), Contents(image)) << size;
    EXPECT_EQ(result.start, (StartAddress{StartAddress::Linear, 0x08000000}));
  }
}

}  // namespace
}  // namespace q19::datafile
