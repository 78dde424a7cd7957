// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format_convert.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"
#include "datafile/image_hex_writer.h"
#include "datafile/srecord_writer.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;
using testing::Pattern;

using testing::Bytes;
using testing::Runs;

// Builds input for the tests with the project's own writer at its default options, and serves as
// the expected text where a round trip must end in the same file.
std::string HexOf(const DataImage& image, std::optional<StartAddress> start = {}) {
  std::string text;
  StringSink sink(text);
  HexWriteOptions options;
  options.start = start;
  WriteIntelHex(image, options, sink);
  return text;
}

// Everything but the target format stays at its default, so a test shows just the options it is
// about.
ConvertOptions To(ImageFormat format) {
  ConvertOptions options;
  options.to = format;
  return options;
}

// `image` stays empty when the conversion fails, so a test checks the outcome before it trusts the
// contents.
struct Converted {
  ConvertResult result;
  std::string text;
  DataImage image;  // the output read back
};

// Output is read back in the format it was written in, which also proves that it loads. Binary
// output comes back at address 0, whatever address it was taken from. EXPECT is used because
// ASSERT needs a function that returns void.
Converted Convert(std::string_view content, const ConvertOptions& options) {
  Converted c;
  StringSink sink(c.text);
  c.result = ConvertImage(content, options, sink);
  if (c.result.outcome == ConvertResult::Converted) {
    EXPECT_TRUE(LoadImage(c.text, options.to, c.image).Ok());
  }
  return c;
}

TEST(FileFormatConvert, AHighLinkedHexFileBecomesS3RecordsAtTheSameAddresses) {
  // Two runs with a hole from 0x08000100 through 0x080003FF, which S-record output has to leave as
  // a hole.
  const DataImage file = ImageOf({{0x08000000, Pattern(0x100)}, {0x08000400, Pattern(0x10, 1)}});
  const Converted c = Convert(HexOf(file, StartAddress{StartAddress::Linear, 0x08000191}), To(ImageFormat::Srecord));
  ASSERT_EQ(c.result.outcome, ConvertResult::Converted);
  EXPECT_EQ(c.result.from, ImageFormat::IntelHex);
  EXPECT_EQ(Contents(c.image), Contents(file));
  // The checksum is the complement of the sum's low byte: 05 + 08 + 00 + 01 + 91 is 9F, which
  // gives 60.
  EXPECT_EQ(c.text.substr(c.text.rfind("S7")), "S7050800019160\n");
  EXPECT_EQ(c.result.report.taken, (std::vector<AddressRange>{{0x08000000, 0x080000FF}, {0x08000400, 0x0800040F}}));
  EXPECT_EQ(c.result.report.takenBytes, 0x110u);
  EXPECT_EQ(c.result.lowest, 0x08000000u);
  EXPECT_EQ(c.result.highest, 0x0800040Fu);
}

TEST(FileFormatConvert, AStartAddressKeepsWhatItMeansInTheOtherFormat) {
  const DataImage file = ImageOf({{0xFFF0, Pattern(0x10)}});
  // CS:IP F000:FFF0 is the linear 0x000FFFF0 (CS x 16 + IP); S-records carry only that.
  const Converted segmented =
      Convert(HexOf(file, StartAddress{StartAddress::Segmented, 0xF000FFF0}), To(ImageFormat::Srecord));
  ASSERT_EQ(segmented.result.outcome, ConvertResult::Converted);
  // The data ends at 0xFFFF, but the start 0x0FFFF0 needs three address bytes, hence S8. The sum
  // 04 + 0F + FF + F0 is 0x202, and the complement of 02 is FD.
  EXPECT_EQ(segmented.text.substr(segmented.text.rfind("\nS") + 1), "S8040FFFF0FD\n");
  // Moved with the data, it moves as the linear address it means, no longer dropped.
  ConvertOptions moved = To(ImageFormat::IntelHex);
  // The data moves from 0xFFF0 to 0x10000, which is 0x10 up, so the start goes from 0x0FFFF0 to
  // 0x100000.
  moved.offset = 0x10000;
  const Converted hex = Convert(HexOf(file, StartAddress{StartAddress::Segmented, 0xF000FFF0}), moved);
  ASSERT_EQ(hex.result.outcome, ConvertResult::Converted);
  // Type 05 is the linear start record. Its bytes sum to 0x19, and the checksum E7 brings that to
  // 0x100.
  EXPECT_NE(hex.text.find(":0400000500100000E7\n"), std::string::npos) << hex.text;
  // Unmoved into Intel HEX again, it stays the 03 record it was.
  EXPECT_NE(Convert(HexOf(file, StartAddress{StartAddress::Segmented, 0xF000FFF0}), To(ImageFormat::IntelHex))
                .text.find(":04000003F000FFF01A\n"),
            std::string::npos);
  // An S-record start above 1 MiB comes into Intel HEX as 05, with 02 records as well.
  const std::string srec = "S3090000010001020304EB\nS70508000001F1\n";
  for (const bool segments : {false, true}) {
    ConvertOptions toHex = To(ImageFormat::IntelHex);
    toHex.segments = segments;
    const Converted c = Convert(srec, toHex);
    ASSERT_EQ(c.result.outcome, ConvertResult::Converted) << segments;
    EXPECT_NE(c.text.find(":0400000508000001EE\n"), std::string::npos) << c.text;
  }
  // A start address given replaces the input's.
  ConvertOptions given = To(ImageFormat::Srecord);
  // The input used S3 and S7, yet the output ends in S9: the width follows the addresses written,
  // and both the data and 0x1234 fit in two bytes.
  given.start = 0x1234;
  EXPECT_EQ(Convert(srec, given).text.substr(Convert(srec, given).text.rfind("\nS") + 1), "S9031234B6\n");
}

TEST(FileFormatConvert, HexToSrecordsAndBackGivesTheSameImage) {
  // The run goes from 0xFFF0 through 0x2FFEF and so crosses 0x10000 and 0x20000, where Intel HEX
  // needs a new upper address.
  const DataImage file = ImageOf({{0xFFF0, Pattern(0x20000)}});
  const Converted srec = Convert(HexOf(file), To(ImageFormat::Srecord));
  ASSERT_EQ(srec.result.outcome, ConvertResult::Converted);
  const Converted hex = Convert(srec.text, To(ImageFormat::IntelHex));
  ASSERT_EQ(hex.result.outcome, ConvertResult::Converted);
  EXPECT_EQ(hex.result.from, ImageFormat::Srecord);
  // Equal text also means that no start record appeared: the address 0 that S-records carry for a
  // missing start must not come back as a start.
  EXPECT_EQ(hex.text, HexOf(file));
}

TEST(FileFormatConvert, BinaryOutputStartsAtTheFirstByteAndFillsTheGaps) {
  const std::string hex = HexOf(ImageOf({{0x100, {1, 2}}, {0x104, {3}}}));
  Converted c = Convert(hex, To(ImageFormat::Binary));
  ASSERT_EQ(c.result.outcome, ConvertResult::Converted);
  // The five positions are 0x100 through 0x104, with the two gap bytes as FF by default.
  EXPECT_EQ(c.text, std::string("\x01\x02\xFF\xFF\x03", 5));
  ConvertOptions options = To(ImageFormat::Binary);
  options.fill = 0x00;
  options.fileStart = 0xFE;
  options.length = 8;
  c = Convert(hex, options);
  // The window 0xFE through 0x105 reaches past the data on both sides, and those positions are
  // filled like the gap inside. The explicit length 8 is needed because the literal would
  // otherwise end at its first zero byte.
  EXPECT_EQ(c.text, std::string("\x00\x00\x01\x02\x00\x00\x03\x00", 8));
}

TEST(FileFormatConvert, RecordsKeepTheirGapsUnlessAFillIsGiven) {
  const std::string hex = HexOf(ImageOf({{0x100, {1}}, {0x103, {2}}}));
  EXPECT_EQ(Contents(Convert(hex, To(ImageFormat::Srecord)).image), (Runs{{0x100, {1}}, {0x103, {2}}}));
  ConvertOptions options = To(ImageFormat::Srecord);
  options.fill = 0xA5;
  // The filled gap joins the two runs into one.
  EXPECT_EQ(Contents(Convert(hex, options).image), (Runs{{0x100, {1, 0xA5, 0xA5, 2}}}));
}

TEST(FileFormatConvert, FileStartLengthAndOffsetMoveTheDataAndTheStartAddress) {
  const std::string hex =
      HexOf(ImageOf({{0x08000000, Pattern(0x40)}}), StartAddress{StartAddress::Linear, 0x08000011});
  ConvertOptions options = To(ImageFormat::Srecord);
  // The window is 0x08000010 through 0x0800002F. It leaves out 0x10 bytes on either side, which is
  // the 0x20 reported, and the start at 0x08000011 becomes 1.
  options.fileStart = 0x08000010;
  options.length = 0x20;
  options.offset = 0;
  const Converted c = Convert(hex, options);
  ASSERT_EQ(c.result.outcome, ConvertResult::Converted);
  const Bytes pattern = Pattern(0x40);
  EXPECT_EQ(Contents(c.image), (Runs{{0, Bytes(pattern.begin() + 0x10, pattern.begin() + 0x30)}}));
  EXPECT_EQ(c.result.report.leftOut, 0x20u);
  EXPECT_EQ(c.result.outputStart, 0u);
  EXPECT_TRUE(c.text.ends_with("\nS9030001FB\n"));  // S1 now, and the start moved with the data
}

TEST(FileFormatConvert, SplitHalvesTheAddressesAndSwapTakesTheOtherByte) {
  const std::string bin = "\x10\x11\x12\x13\x14\x15";
  ConvertOptions options = To(ImageFormat::IntelHex);
  options.from = ImageFormat::Binary;
  options.split = Split::Odd;
  // The odd split begins at address 1, and 1 / 2 puts its first byte at 0.
  EXPECT_EQ(Contents(Convert(bin, options).image), (Runs{{0, {0x11, 0x13, 0x15}}}));
  options.swap = true;
  // Swapping exchanges the bytes of each pair, so the same split now yields the even bytes, still
  // from address 0.
  EXPECT_EQ(Contents(Convert(bin, options).image), (Runs{{0, {0x10, 0x12, 0x14}}}));
  // A split keeps the half of the file's addresses, as srec_cat's split does.
  options = To(ImageFormat::IntelHex);
  options.split = Split::Even;
  const Converted high = Convert(HexOf(ImageOf({{0x08000000, {0xA0, 0xA1, 0xA2, 0xA3}}})), options);
  EXPECT_EQ(Contents(high.image), (Runs{{0x04000000, {0xA0, 0xA2}}}));
}

TEST(FileFormatConvert, AWindowThatTakesNothingNamesWhereTheDataIs) {
  ConvertOptions options = To(ImageFormat::Binary);
  options.fileStart = 0;
  options.length = 0x20000;
  const Converted c = Convert(HexOf(ImageOf({{0x08000000, Pattern(0x100)}})), options);
  EXPECT_EQ(c.result.outcome, ConvertResult::EmptyLoad);
  EXPECT_FALSE(c.result.fileEmpty);
  EXPECT_EQ(c.result.lowest, 0x08000000u);
  EXPECT_EQ(c.result.highest, 0x080000FFu);
  // The window ends at 0x1FFFF, far below the data, so all 0x100 bytes count as left out.
  EXPECT_EQ(c.result.report.leftOut, 0x100u);
  EXPECT_TRUE(c.text.empty());
  // An end record alone loads without error but brings no byte. The outcome is the same as above,
  // and `fileEmpty` tells the two apart.
  const Converted empty = Convert(":00000001FF\n", To(ImageFormat::Srecord));
  EXPECT_EQ(empty.result.outcome, ConvertResult::EmptyLoad);
  EXPECT_TRUE(empty.result.fileEmpty);
}

TEST(FileFormatConvert, LoadFaultsOverlapsAndOutputsThatCannotBeWrittenAreOutcomes) {
  const std::string clash = ":0100000001FE\n:0100000002FD\n:00000001FF\n";
  Converted c = Convert(clash, To(ImageFormat::Binary));
  EXPECT_EQ(c.result.outcome, ConvertResult::LoadFailed);
  EXPECT_EQ(c.result.load.error, LoadError::Overlap);
  EXPECT_EQ(c.result.load.line, 2u);
  ConvertOptions options = To(ImageFormat::Binary);
  options.load.overlap = OverlapPolicy::TakeLater;
  EXPECT_EQ(Convert(clash, options).text, "\x02");

  options = To(ImageFormat::IntelHex);
  // The first byte fits at 0xFFFFFFFF, but the second would need 0x100000000.
  options.offset = 0xFFFFFFFF;
  EXPECT_EQ(Convert("\x01\x02", options).result.outcome, ConvertResult::Overflow);

  const std::string farApart = HexOf(ImageOf({{0, {1}}, {0x08000000, {2}}}));
  EXPECT_EQ(Convert(farApart, To(ImageFormat::Binary)).result.outcome, ConvertResult::TooLarge);
  options = To(ImageFormat::IntelHex);
  // The fill turns the hole of about 128 MiB into data, so records meet the same limit as binary
  // output. Without a fill the same file converts.
  options.fill = 0;
  EXPECT_EQ(Convert(farApart, options).result.outcome, ConvertResult::TooLarge);
  EXPECT_EQ(Convert(farApart, To(ImageFormat::Srecord)).result.outcome, ConvertResult::Converted);

  options = To(ImageFormat::Srecord);
  // An S3 record's count byte covers 4 address bytes, the data and the checksum: 4 + 251 + 1 is
  // 256, one more than it can hold.
  options.recordSize = 251;
  EXPECT_EQ(Convert(farApart, options).result.outcome, ConvertResult::WriteFailed);
  EXPECT_EQ(Convert(farApart, options).result.write, WriteOutcome::BadRecordSize);
}

TEST(FileFormatConvert, TheS0HeaderIsTheInputsOrElseTheOnesGiven) {
  ConvertOptions options = To(ImageFormat::Srecord);
  options.header = "out.srec";
  EXPECT_TRUE(Convert("\x01", options).text.starts_with("S00B00006F75742E73726563C1\n"));
  const std::string srec = "S00600004844521B\nS104000001FA\nS9030000FC\n";
  // `options.header` is still set here, so this shows that the input's header takes precedence.
  EXPECT_TRUE(Convert(srec, options).text.starts_with("S00600004844521B\n"));
}

}  // namespace
}  // namespace q19::datafile
