// SPDX-License-Identifier: GPL-3.0-or-later
// The data file options of q19prog on the emulated card and without it: S-records, HEX files
// linked high, overlaps, fill, split and swap both ways, and convert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/data_image_test_support.h"
#include "datafile/image_hex_writer.h"
#include "datafile/srecord_writer.h"
#include "q19prog/input_pieces.h"
#include "q19prog/job.h"
#include "q19prog/report.h"
#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

using cardsim::ChipKind;
using datafile::DataImage;
using datafile::testing::HexRecord;
using datafile::testing::ImageOf;
using datafile::testing::Lines;
using testing::JobRig;

std::vector<std::uint8_t> Pattern(std::size_t size, int seed = 0) {
  return datafile::testing::Pattern(size, seed);
}
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Written with the writer's default options, so tests that use this are about the data and not the
// record layout.
std::string HexOf(const DataImage& image) {
  std::string text;
  datafile::StringSink sink(text);
  datafile::WriteIntelHex(image, {}, sink);
  return text;
}

std::string SrecOf(const DataImage& image) {
  std::string text;
  datafile::StringSink sink(text);
  datafile::WriteSrecords(image, {}, sink);
  return text;
}

// The format is told from the content and not from the name, so a file written in the wrong format
// for its extension is still read. Comparing images also ignores how the data is cut into records.
DataImage Read(const std::string& path) {
  DataImage image;
  const std::string text = datafile::testing::ReadFile(path);
  EXPECT_TRUE(datafile::LoadImage(text, datafile::DetectImageFormat(text), image).Ok()) << path;
  return image;
}

// Covers the way from S-records to the chip and back: the 0x2000 bytes fill the 2764 exactly, and
// verify then reads the same file against the chip just written.
TEST(DataFiles, AnSrecordFileIsWrittenAndVerified) {
  const std::vector<std::uint8_t> data = Pattern(0x2000, 4);
  JobRig rig(ChipKind::k2764);
  const std::string file = rig.File("fw.s19", SrecOf(ImageOf({{0, data}})));
  const JobResult written = rig.Run({"write", "-c", "2764", file});
  ASSERT_EQ(written.status, kDone) << written.error;
  EXPECT_EQ(written.format, FileFormat::Srecord);
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x2000), AsText(data));
  EXPECT_EQ(rig.Run({"verify", "-c", "2764", file}).status, kDone);
}

// The first rig just holds the file; the job runs on the larger chip. The length covers
// 0x0000-0x7FFF, so the first two runs are taken, 8192 + 256 = 8448 bytes, and the three at 0x9000
// are left out. Giving a length is what lets the load go on with data left over.
TEST(DataFiles, TheLoadReportNamesTheRangesTakenAndWhatWasLeftOut) {
  JobRig rig(ChipKind::k2764);
  const DataImage image =
      ImageOf({{0x0000, Pattern(0x2000)}, {0x4000, Pattern(0x100, 1)}, {0x9000, {1, 2, 3}}});
  const std::string file = rig.File("fw.hex", HexOf(image));
  JobRig big(ChipKind::k27256);
  const JobResult result = big.Run({"write", "-c", "27256", file, "--length=0x8000"});
  ASSERT_EQ(result.status, kDone) << result.error;
  const std::vector<std::string> lines = ReportLines(result, big.options);
  EXPECT_EQ(lines[0], "loaded " + file + " (ihex): 0x0000-0x1FFF, 0x4000-0x40FF: 8448 bytes");
  EXPECT_EQ(lines[1],
            "left out: 3 bytes of " + file + " lie outside the range taken (see --file-start and --length)");
  // The last of 0x2001 bytes is the one at 0x2000, the first address after the first run.
  EXPECT_EQ(testing::Bytes(big.Image(), 0x2001).back(), '\xFF') << "a gap is the fill";
}

// Without a file start the window follows the chip addresses, 0x0000-0x1FFF for a 2764, and misses
// data linked at 0x08000000. With the start given, that address lands on chip address 0.
TEST(DataFiles, AFileLinkedHighTakesNoByteUntilFileStartPointsAtIt) {
  JobRig rig(ChipKind::k2764);
  const std::string file = rig.File("fw.hex", HexOf(ImageOf({{0x08000000, Pattern(0x1000)}})));
  const JobResult missed = rig.Run({"verify", "-c", "2764", file});
  EXPECT_EQ(missed.status, kFileError);
  EXPECT_EQ(missed.error,
            file +
                ": no data at load addresses 0x0000-0x1FFF; the file's data lies at 0x08000000-0x08000FFF "
                "(see --file-start)");
  const JobResult taken = rig.Run({"write", "-c", "2764", file, "--file-start=0x08000000"});
  ASSERT_EQ(taken.status, kDone) << taken.error;
  EXPECT_EQ(ReportLines(taken, rig.options)[0],
            "loaded " + file + " (ihex): 0x08000000-0x08000FFF: 4096 bytes");
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x1000), AsText(Pattern(0x1000)));
  // The file has bytes but no data record, so the message differs from the one for a file of size
  // 0.
  const std::string empty = rig.File("empty.hex", ":00000001FF\n");
  EXPECT_EQ(rig.Run({"verify", "-c", "2764", empty}).error, empty + ": the file holds no data");
}

TEST(DataFiles, LoadFaultsAreFileErrorsWithTheirLine) {
  struct Case {
    std::string text;
    std::vector<std::string> extra;
    int status;
    std::string error;  // after "FILE: "
  };
  const std::string clash = Lines({HexRecord(0, 0x10, {1, 2}), HexRecord(0, 0x11, {7}), ":00000001FF"});
  // The sums behind the faults: 01+00+10+00+05 is 16 in hex, whose two's complement is EA, so EB
  // is wrong by one. The S5 line has a right checksum, 03+00+05 = 08 and its complement F7, so
  // just its count of 5 can be at fault. The .txt name shows that the content chooses the reader.
  const Case cases[] = {
      {clash,
       {},
       kFileError,
       "line 2: address 0x00000011 given twice, 02 and then 07 (--allow-overlap takes the later)"},
      {clash, {"--allow-overlap"}, kDone, ""},
      {":0100100005EB\n:00000001FF\n", {}, kFileError, "line 1: checksum EB, the record's bytes give EA"},
      {":0100100005EA\n", {}, kFileError, "no end record :00000001FF; the file may be cut short"},
      {"S104001005E6\nS5030005F7\n",
       {},
       kFileError,
       "line 2: the count record says 5 data records, the file has 1"},
  };
  // A fresh rig for each case keeps one case's write from showing in the next.
  for (const Case& c : cases) {
    JobRig rig(ChipKind::k2716);
    const std::string file = rig.File("f.txt", c.text);
    std::vector<std::string> args = {"write", "-c", "2716", file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const JobResult result = rig.Run(args);
    EXPECT_EQ(result.status, c.status) << c.text;
    EXPECT_EQ(result.error, c.error.empty() ? "" : file + ": " + c.error) << c.text;
  }
}

// Calls LoadFormat directly, without files, to pin the order of its evidence: the format asked
// for, records in the content, the name, and then binary against text.
TEST(DataFiles, TheFormatIsTheContentsOrTheNamesAndTextIsNoData) {
  using datafile::ImageFormat;
  struct Case {
    const char* name;
    std::string content;
    FileFormat asked;
    std::optional<ImageFormat> format;  // none: "not a data file"
  };
  const std::string records = ":0100100005EA\n:00000001FF\n";
  // The strings with a length hold a zero byte, which would end them early if they were built from
  // the literal alone. The same three bytes are S-records under fw.s19 but binary from standard
  // input, which has no name to follow.
  const Case cases[] = {
      {"fw.bin", records, FileFormat::Auto, ImageFormat::IntelHex},  // the content says it
      {"fw.bin", "S104001005E6\n", FileFormat::Auto, ImageFormat::Srecord},
      {"lead.ihx", "junk\n" + records, FileFormat::Auto, ImageFormat::IntelHex},
      {"lead.txt", "junk\n" + records, FileFormat::Auto, ImageFormat::IntelHex},
      {"fw.s19", std::string("\x02\x00\x30", 3), FileFormat::Auto, ImageFormat::Srecord},  // the name says it
      {"FW.HEX", "int main;\n", FileFormat::Auto, ImageFormat::IntelHex},
      {"-", std::string("\x02\x00\x30", 3), FileFormat::Auto, ImageFormat::Binary},
      {"rom.bin", std::string("\x02\x00\x30\n", 4), FileFormat::Auto, ImageFormat::Binary},
      {"blink.c", "void main(void) {}\n", FileFormat::Auto, std::nullopt},
      {"-", "void main(void) {}\n", FileFormat::Auto, std::nullopt},
      {"blink.c", "void main(void) {}\n", FileFormat::Binary, ImageFormat::Binary},
      {"fw.hex", records, FileFormat::Srecord, ImageFormat::Srecord},  // asked: its reader names the fault
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<ImageFormat> format = LoadFormat(c.name, c.content, c.asked, error);
    EXPECT_EQ(format, c.format) << c.name << ": " << c.content;
    // An error text is expected just where no format is, and there standard input is spelled out
    // instead of shown as a dash.
    if (!c.format) {
      EXPECT_EQ(error, std::string(std::string_view(c.name) == "-" ? "standard input" : c.name) +
                           ": not a data file: text with no Intel HEX or S-record line in it (--format=bin "
                           "takes its bytes as data)");
    }
  }
}

// The file gives 0x10 and 0x12, so the range runs from 0x10 to 0x12 and the gap at 0x11 becomes
// the fill 00.
TEST(DataFiles, FillGivesTheBytesNoRecordGives) {
  JobRig rig(ChipKind::k2716);
  const std::string file = rig.File("f.hex", HexOf(ImageOf({{0x10, {1}}, {0x12, {3}}})));
  ASSERT_EQ(rig.Run({"write", "-c", "2716", file, "--fill=00", "--chip-start=0x10"}).status, kDone);
  // Five bytes from 0x0F on are compared. The first and last lie outside the range and must still
  // be FF, which shows that the fill stays inside it.
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x14).substr(0x0F), std::string("\xFF\x01\x00\x03\xFF", 5));
}

// A 16-bit image in two chips: each takes every second byte, and read puts its half back
// into the file while keeping the other.
TEST(DataFiles, SplitAndSwapBothWays) {
  // 0x1000 bytes make two halves of 0x800, each the size of one 2716.
  const std::vector<std::uint8_t> words = Pattern(0x1000, 8);
  JobRig even(ChipKind::k2716), odd(ChipKind::k2716);
  const std::string file = even.File("words.bin", AsText(words));
  ASSERT_EQ(even.Run({"write", "-c", "2716", file, "--split=even"}).status, kDone);
  ASSERT_EQ(odd.Run({"write", "-c", "2716", file, "--split=odd"}).status, kDone);
  std::string evenBytes, oddBytes;
  // The expected halves are built apart from the code under test: even addresses go to the first
  // chip and odd ones to the second.
  for (std::size_t i = 0; i < words.size(); i += 2) {
    evenBytes.push_back(static_cast<char>(words[i]));
    oddBytes.push_back(static_cast<char>(words[i + 1]));
  }
  EXPECT_EQ(testing::Bytes(even.Image(), 0x800), evenBytes);
  EXPECT_EQ(testing::Bytes(odd.Image(), 0x800), oddBytes);

  // Swapping exchanges the two bytes of each pair before the split takes its half, so the even
  // half now holds the odd bytes.
  JobRig swapped(ChipKind::k2716);
  ASSERT_EQ(swapped.Run({"write", "-c", "2716", file, "--split=even", "--swap"}).status, kDone);
  EXPECT_EQ(testing::Bytes(swapped.Image(), 0x800), oddBytes);

  // Each format goes through the same two steps. The first read creates the file with the even
  // half alone, and the second must load that file and add its own half without losing the first.
  for (const char* name : {"back.bin", "back.hex", "back.srec"}) {
    const std::string back = even.dir / name;
    ASSERT_EQ(even.Run({"read", "-c", "2716", "-o", back, "--split=even"}).status, kDone) << name;
    const JobResult second = odd.Run({"read", "-c", "2716", "-o", back, "--split=odd"});
    ASSERT_EQ(second.status, kDone) << name << ": " << second.error;
    EXPECT_EQ(Read(back), ImageOf({{0, words}})) << name;
  }
}

// Checks the record text itself, since an image read back would not show the record type, the line
// ends or the start address.
TEST(DataFiles, ReadWritesTheFormatOfTheNameAtTheFileStart) {
  const std::vector<std::uint8_t> data = Pattern(0x800, 2);
  JobRig rig(ChipKind::k2716, data);
  const std::string srec = rig.dir / "chip.s37";
  ASSERT_EQ(
      rig.Run({"read", "-c", "2716", "-o", srec, "--file-start=0x08000000", "--record-size=16", "--crlf"})
          .status,
      kDone);
  const std::string text = datafile::testing::ReadFile(srec);
  // The count 0B is 11: two address bytes, the eight characters of chip.s37 and the checksum. 63
  // 68 69 are the letters c, h and i.
  EXPECT_TRUE(text.starts_with("S00B00006368697"));  // the file's name
  // The count 15 in hex is 21 bytes: four of address, sixteen of data and one of checksum.
  EXPECT_NE(text.find("\r\nS31508000000"), std::string::npos) << "S3 records of 16 bytes";
  // 0x800 bytes in records of 16 make 0x80 records, which the S5 line states. No start address was
  // given, so the S7 line carries the file start.
  EXPECT_TRUE(text.ends_with("S50300807C\r\nS70508000000F2\r\n")) << "the window's start, where the data goes";
  EXPECT_EQ(Read(srec), ImageOf({{0x08000000, data}}));

  const std::string hex = rig.dir / "chip.hex";
  ASSERT_EQ(rig.Run({"read", "-c", "2716", "-o", hex, "--file-start=0x10000", "--hex-segments"}).status,
            kDone);
  // The segment 1000 stands for address 0x1000 times 16, which is 0x10000, the file start.
  EXPECT_TRUE(datafile::testing::ReadFile(hex).starts_with(":020000021000EC\n"));
  // The 0x800 bytes from 0x100000 end at 0x1007FF, above the 1 MiB that segments can reach.
  const JobResult tooHigh =
      rig.Run({"read", "-c", "2716", "-o", hex, "--file-start=0x100000", "--hex-segments"});
  EXPECT_EQ(tooHigh.status, kUsage);
  EXPECT_EQ(tooHigh.error, "--hex-segments: 02 records reach 1 MiB, and the data ends at 0x1007FF");
  // The count byte holds at most 255. An S3 record spends four of that on the address and one on
  // the checksum, which leaves 250.
  const JobResult tooLong =
      rig.Run({"read", "-c", "2716", "-o", srec, "--file-start=0x08000000", "--record-size=251"});
  EXPECT_EQ(tooLong.status, kUsage);
  EXPECT_EQ(tooLong.error, "--record-size=251: an S3 record holds at most 250 data bytes");
  // The data sits below 0x800, where S1 would do, but the .s28 name asks for S2. Its three address
  // bytes and the checksum leave 251 of 255.
  const JobResult byName = rig.Run({"read", "-c", "2716", "-o", rig.dir / "x.s28", "--record-size=252"});
  EXPECT_EQ(byName.status, kUsage);
  EXPECT_EQ(byName.error, "--record-size=252: an S2 record holds at most 251 data bytes");
}

// convert runs without a card, as RunJob is called for it.
JobResult Convert(const std::vector<std::string>& args, Options& options) {
  // The views point into args, which must live until the options are parsed.
  std::vector<std::string_view> views = {"convert"};
  views.insert(views.end(), args.begin(), args.end());
  const ParsedOptions parsed = ParseOptions(views);
  EXPECT_EQ(parsed.error, "");
  // Handed back to the caller because ReportLines needs the same options as the job.
  options = parsed.options;
  JobWatch none;
  return RunJob(options, nullptr, none);
}

TEST(DataFiles, ALargeRecordFileIsReadAPieceAtATimeWithItsLinesCounted) {
  // Records far past the first piece that the input is read in: the write and the convert
  // take all of them, CR LF line ends or not, and a fault there is named by its line.
  datafile::testing::ScratchDir dir;
  const std::vector<std::uint8_t> data = Pattern(0x20000);
  std::string crlf;
  for (std::uint32_t a = 0; a < data.size(); a += 16) {
    // A data record carries 16 address bits, so halfway through a type 04 record raises the upper
    // half to 0001. The cast below drops the same bits from the address.
    if (a == 0x10000) crlf += HexRecord(4, 0, {0x00, 0x01}) + "\r\n";
    crlf += HexRecord(0, static_cast<std::uint16_t>(a), std::vector<std::uint8_t>(data.begin() + a, data.begin() + a + 16)) + "\r\n";
  }
  // Makes sure that the file really is longer than one piece; otherwise the test would pass
  // without reaching the piecewise reading.
  ASSERT_GT(crlf.size(), InputPieces::kPiece);
  const std::string whole = crlf + ":00000001FF\r\n";
  JobRig rig(ChipKind::k271001);
  const JobResult written = rig.Run({"write", "-c", "271001", rig.File("big.hex", whole)});
  ASSERT_EQ(written.status, kDone) << written.error;
  EXPECT_EQ(rig.Image(), data);

  Options options;
  const std::string in = dir / "big.hex";
  datafile::testing::WriteFile(in, whole);
  const JobResult converted = Convert({in, dir / "big.srec"}, options);
  ASSERT_EQ(converted.status, kDone) << converted.error;
  EXPECT_EQ(Read(dir / "big.srec"), ImageOf({{0, data}}));

  // The last data line is number 8193: 0x20000 / 16 = 8192 data records and the one type 04 record
  // before the second half. Counting back 20 characters passes the end record's 13, the line end
  // and the checksum, and lands in the data, so the checksum no longer fits.
  std::string bad = whole;
  bad[bad.size() - 20] ^= 1;  // a digit of the last data record, line 8193
  datafile::testing::WriteFile(in, bad);
  const JobResult refused = Convert({in, dir / "bad.srec"}, options);
  EXPECT_EQ(refused.status, kFileError);
  EXPECT_TRUE(refused.error.starts_with(in + ": line 8193: checksum")) << refused.error;
}

// A plain convert must leave the image equal, high addresses included. The later runs each move or
// cut it: a window by load address, then an offset with a split.
TEST(DataFiles, ConvertKeepsTheAddressesUnlessToldToMoveThem) {
  datafile::testing::ScratchDir dir;
  const DataImage image = ImageOf({{0x08000000, Pattern(0x300)}});
  const std::string in = dir / "fw.hex";
  datafile::testing::WriteFile(in, HexOf(image));
  Options options;
  JobResult result = Convert({in, dir / "fw.srec"}, options);
  ASSERT_EQ(result.status, kDone) << result.error;
  EXPECT_EQ(Read(dir / "fw.srec"), image);
  EXPECT_EQ(ReportLines(result, options).back(),
            "converted " + in + " (ihex) into " + (dir / "fw.srec") + " (srec) at 0x08000000-0x080002FF");

  // The window begins 0x100 into the data, so the binary file is the 0x10 pattern bytes from
  // there, without 128 MiB of fill before them.
  result = Convert({in, dir / "fw.bin", "--file-start=0x08000100", "--length=0x10"}, options);
  ASSERT_EQ(result.status, kDone) << result.error;
  EXPECT_EQ(datafile::testing::ReadFile(dir / "fw.bin"), AsText(Pattern(0x300)).substr(0x100, 0x10));
  result = Convert({in, dir / "low.hex", "--offset=0", "--split=odd"}, options);
  ASSERT_EQ(result.status, kDone) << result.error;
  // The odd half of 0x300 bytes is 0x180, and its first byte is the pattern's second, now at
  // address 0.
  EXPECT_EQ(Read(dir / "low.hex").size(), 0x180u);
  EXPECT_EQ(Read(dir / "low.hex").At(0), Pattern(0x300)[1]);
}

// The input has one byte at 0 and one at 0x08000000, a span of 134217729 bytes. That one file is
// too large as filled binary, too high for segments, and needs S3 records.
TEST(DataFiles, ConvertNamesWhatItCannotDo) {
  datafile::testing::ScratchDir dir;
  const std::string in = dir / "fw.hex";
  datafile::testing::WriteFile(in, HexOf(ImageOf({{0, {1}}, {0x08000000, {2}}})));
  const std::string low = dir / "low.hex";  // S1 would do: the output's name asks for more
  datafile::testing::WriteFile(low, HexOf(ImageOf({{0, {1}}})));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // Faults in the file or its window give kFileError, while options that cannot be met give
  // kUsage. The .s37 and .s28 cases use the low file, whose single byte at 0 would fit S1, so the
  // limits of 250 and 251 there come from the output's name.
  const Case cases[] = {
      {{in, dir / "out.bin"},
       kUsage,
       "the output would hold 128 MiB, most of it fill; choose --file-start and --length"},
      {{in, dir / "out.hex", "--file-start=0x10", "--length=0x100"},
       kFileError,
       in + ": no data at load addresses 0x0010-0x010F; the file's data lies at 0x00000000-0x08000000 (see "
            "--file-start)"},
      {{in, dir / "out.hex", "--file-start=0x08000001"},
       kFileError,
       in + ": no data from load address 0x8000001 on; the file's data lies at 0x00000000-0x08000000 (see "
            "--file-start)"},
      {{in, dir / "out.hex", "--file-start=0x08000000", "--length=0xFFFFFFFF"},
       kUsage,
       "--length=0xFFFFFFFF from 0x8000000 runs past 0xFFFFFFFF"},
      {{in, dir / "out.hex", "--offset=0xFFFFFFFF"},
       kUsage,
       "--offset=0xFFFFFFFF: 134217729 bytes from there run past 0xFFFFFFFF"},
      {{in, dir / "out.hex", "--hex-segments"},
       kUsage,
       "--hex-segments: 02 records reach 1 MiB, and the data ends at 0x8000000"},
      {{in, dir / "out.srec", "--record-size=251"},
       kUsage,
       "--record-size=251: an S3 record holds at most 250 data bytes"},
      {{low, dir / "out.s37", "--record-size=251"},
       kUsage,
       "--record-size=251: an S3 record holds at most 250 data bytes"},
      {{low, dir / "out.s28", "--record-size=252"},
       kUsage,
       "--record-size=252: an S2 record holds at most 251 data bytes"},
      {{dir / "none.hex", dir / "out.srec"}, kFileError, (dir / "none.hex") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    Options options;
    const JobResult result = Convert(c.args, options);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_EQ(result.error, c.error) << c.args[1];
  }
  // A refused conversion must leave no file under the output name, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.hex"));
}

}  // namespace
}  // namespace q19::q19prog
