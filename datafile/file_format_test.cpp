// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format.h"
#include "datafile/line_pieces.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;

using testing::Bytes;
using testing::Runs;

// Covers how a format is chosen and how images are loaded and written through the common entry
// points. Content, a format name or a file extension can select the format, and loading then
// follows it, from a whole text or from pieces. Of the two tables on content, the first leaves
// blank lines and a byte order mark aside, while the second also accepts a junk line ahead of the
// records and tells plain text from binary. The last tests write binary output, where addresses
// without data get a fill byte.
TEST(FileFormat, ToldByTheContent) {
  struct Case {
    std::string content;
    ImageFormat format;
  };
  // A record need not be complete to be recognised: ":10000000" announces sixteen data bytes and
  // has none, yet counts as Intel HEX. A wrong character among the first digits, as in
  // ":1000000G", or too few of them, as in "S9", makes the content Binary.
  const Case cases[] = {
      {":020000040800F2\n", ImageFormat::IntelHex},
      {"\r\n  :10000000\r\n", ImageFormat::IntelHex},
      {":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n", ImageFormat::IntelHex},
      {":1000000G\n", ImageFormat::Binary},  // not a record, whatever the rest
      {":", ImageFormat::Binary},
      {"S00600004844521B\nS9030000FC\n", ImageFormat::Srecord},
      {"S1130000", ImageFormat::Srecord},
      {"S9", ImageFormat::Binary},
      {"SX030000FC\n", ImageFormat::Binary},
      {"Some text\n", ImageFormat::Binary},
      {std::string("\x00\x01\x02:10", 6), ImageFormat::Binary},
      {"", ImageFormat::Binary},
      {"\n\n", ImageFormat::Binary},
      {"\xEF\xBB\xBF:0100100005EA\n", ImageFormat::IntelHex},  // a byte order mark first
      {"\xEF\xBB\xBFS104001005E6\n", ImageFormat::Srecord},
      {"\xEF\xBB\xBFSome text\n", ImageFormat::Binary},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectImageFormat(c.content), c.format) << c.content;
}

TEST(FileFormat, TextIsNeverTakenForData) {
  struct Case {
    std::string content;
    ContentKind kind;
  };
  // Text needs a line end and valid UTF-8; a NUL, an escape character or a stray E9 byte makes the
  // content Binary. A valid record further down does not outweigh binary bytes before it, as the
  // last row shows. Rows holding a NUL give their length, since a plain literal would end there.
  const Case cases[] = {
      {":00000001FF\n", ContentKind::IntelHex},
      {"S9030000FC\n", ContentKind::Srecord},
      // A line of junk (a listing's title, a shell's message) before the records.
      {"junk\n:0100100005EA\n:00000001FF\n", ContentKind::IntelHex},
      {"\xEF\xBB\xBF; as31 output\r\nS104001005E6\r\n", ContentKind::Srecord},
      {"#include <8051.h>\nvoid main(void) { P1 = 0; }\n", ContentKind::Text},
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\x1A", ContentKind::Text},  // UTF-8, a Ctrl-Z
      {"a:1\nS1\n:0000\n", ContentKind::Text},  // too short to be records
      {"no line end", ContentKind::Binary},
      {std::string("text\n\0", 6), ContentKind::Binary},
      {"caf\xE9\n", ContentKind::Binary},  // not UTF-8
      {"\x1B[0m\n", ContentKind::Binary},
      {"", ContentKind::Binary},
      {std::string("\x02\x00\x30\x75\x90\xFF\n:00000001FF\n", 19), ContentKind::Binary},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyContent(c.content), c.kind) << c.content;
}

TEST(FileFormat, ToldByNameAndByExtension) {
  EXPECT_EQ(ImageFormatByName("bin"), ImageFormat::Binary);
  EXPECT_EQ(ImageFormatByName("ihex"), ImageFormat::IntelHex);
  EXPECT_EQ(ImageFormatByName("srec"), ImageFormat::Srecord);
  // "hex" is a file extension but not a format name, so the two lookups answer differently for it.
  EXPECT_EQ(ImageFormatByName("hex"), std::nullopt);
  EXPECT_EQ(ImageFormatByName(""), std::nullopt);
  // Ties the two functions together: a name that one gives out must be accepted by the other.
  for (const ImageFormat format : {ImageFormat::Binary, ImageFormat::IntelHex, ImageFormat::Srecord}) {
    EXPECT_EQ(ImageFormatByName(ImageFormatName(format)), format);
  }
  for (const char* name : {"fw.hex", "FW.HEX", "a/b.ihx", "x.ihex"}) {
    EXPECT_EQ(ImageFormatByExtension(name), ImageFormat::IntelHex) << name;
  }
  for (const char* name : {"fw.srec", "fw.S19", "fw.s28", "fw.s37", "fw.mot", "fw.mhx"}) {
    EXPECT_EQ(ImageFormatByExtension(name), ImageFormat::Srecord) << name;
  }
  // Binary is the fallback for whatever is not recognised. A leading dot starts a name and not an
  // extension, and in "fw.hex.bin" the last extension decides.
  for (const char* name : {"fw.bin", "fw", ".hex", "hex", "fw.hex.bin", "-"}) {
    EXPECT_EQ(ImageFormatByExtension(name), ImageFormat::Binary) << name;
  }
}

TEST(FileFormat, BinaryContentLoadsAtAddressZero) {
  DataImage image;
  // The length is given because the second byte is zero and would end the literal.
  EXPECT_TRUE(LoadImage(std::string("\x01\x00\xFF", 3), ImageFormat::Binary, image).Ok());
  EXPECT_EQ(Contents(image), (Runs{{0, {1, 0, 0xFF}}}));
  // Empty content is a successful load that stores nothing, not an error.
  DataImage empty;
  EXPECT_TRUE(LoadImage("", ImageFormat::Binary, empty).Ok());
  EXPECT_TRUE(empty.empty());
}

TEST(FileFormat, LoadImageReadsEachFormat) {
  DataImage hex, srec;
  // Both formats put the byte 5 at address 0x10. The checksums differ: the Intel HEX sum 16 gives
  // its two's complement EA, the S-record sum 19 its one's complement E6.
  EXPECT_TRUE(LoadImage(":0100100005EA\n:00000001FF\n", ImageFormat::IntelHex, hex).Ok());
  EXPECT_EQ(hex.At(0x10), 5);
  EXPECT_TRUE(LoadImage("S104001005E6\nS9030000FC\n", ImageFormat::Srecord, srec).Ok());
  EXPECT_EQ(srec.At(0x10), 5);
  // The byte order mark must be skipped when loading too, not just when detecting, or the first
  // line would not begin with a colon.
  DataImage marked;
  EXPECT_TRUE(LoadImage("\xEF\xBB\xBF:0100100005EA\n:00000001FF\n", ImageFormat::IntelHex, marked).Ok());
  EXPECT_EQ(Contents(marked), (Runs{{0x10, {5}}}));
}


TEST(FileFormat, RecordsReadAPieceAtATimeLoadAsTheWholeText) {
  // Every outcome and line number the same, whatever the pieces: line ends of each kind,
  // blank lines, a mark, a Ctrl-Z, an error far down, the end record missing.
  const std::string records = ":020000040001F9\r\n:0400000001020304F2\r\n\r\n:02001000AABB89\r:00000001FF\n";
  // The S0 record carries a header, so comparing result.header below has something to compare.
  const std::string srecords = "S00600004844521B\nS107000001020304EE\n\nS9030000FC\n";
  const std::string bad = ":0400000001020304F2\n\n:02001000AABB88\n:00000001FF\n";  // checksum on line 3
  struct Case {
    const char* what;
    std::string text;
    ImageFormat format;
  };
  const Case cases[] = {
      {"Intel HEX", records, ImageFormat::IntelHex},
      {"a byte order mark first", "\xEF\xBB\xBF" + records, ImageFormat::IntelHex},
      {"S-records", srecords, ImageFormat::Srecord},
      {"a Ctrl-Z ends the text", records + "\x1A:junk\n", ImageFormat::IntelHex},
      {"a checksum error", bad, ImageFormat::IntelHex},
      {"no end record", ":0400000001020304F2\n\n\n", ImageFormat::IntelHex},
      {"no line end at the end", ":0400000001020304F2\n:00000001FF", ImageFormat::IntelHex},
  };
  for (const Case& c : cases) {
    DataImage whole;
    // Reading the whole text sets the expectation, so the failing cases need no outcome written
    // out: error, line, record count and stored data must agree with it.
    const LoadResult expected = LoadImage(c.text, c.format, whole);
    for (const unsigned every : {1u, 2u, 100u}) {
      LinePieces pieces(c.text, every);
      // Fresh for each load, so that the comparison with the whole sees the data of this load
      // alone.
      DataImage image;
      const LoadResult result = LoadRecords(pieces, c.format, image);
      EXPECT_EQ(result.error, expected.error) << c.what << ", every " << every;
      EXPECT_EQ(result.line, expected.line) << c.what << ", every " << every;
      EXPECT_EQ(result.header, expected.header) << c.what << ", every " << every;
      EXPECT_EQ(result.dataRecords, expected.dataRecords) << c.what << ", every " << every;
      EXPECT_EQ(image, whole) << c.what << ", every " << every;
    }
  }
}

TEST(FileFormat, BinaryOutputFillsTheGaps) {
  const DataImage image = ImageOf({{0x10001, {1}}, {0x10003, {2}}});
  std::string out;
  StringSink sink(out);
  // The range may start and end on addresses without data: 0x10000, 0x10002 and 0x10004 come out
  // as the fill byte A5.
  EXPECT_EQ(WriteBinaryImage(image, 0x10000, 5, 0xA5, sink), WriteOutcome::Written);
  EXPECT_EQ(out, std::string("\xA5\x01\xA5\x02\xA5", 5));
}

TEST(FileFormat, BinaryOutputOfMoreThanOnePieceAndUpToTheTopOfTheAddressSpace) {
  const DataImage image = ImageOf({{0, {1}}, {0x1FFFF, {2}}, {0xFFFFFFFF, {3}}});
  std::string out;
  StringSink sink(out);
  EXPECT_EQ(WriteBinaryImage(image, 0, 0x20001, 0xFF, sink), WriteOutcome::Written);
  // Fatal, because the lines below index the string up to 0x20000.
  ASSERT_EQ(out.size(), 0x20001u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[0x1FFFF], 2);
  // Compared as a char: where char is signed the byte reads as -1 and would not equal the integer
  // 0xFF.
  EXPECT_EQ(out[0x20000], '\xFF');
  // The sink still refers to this string, so it is emptied to compare the second output alone.
  out.clear();
  // Asks for 100 bytes where two addresses are left: FFFFFFFE gets the fill 0 and FFFFFFFF holds
  // 3. Wrapping round would have added the 1 stored at address 0.
  EXPECT_EQ(WriteBinaryImage(image, 0xFFFFFFFE, 100, 0, sink), WriteOutcome::Written);
  EXPECT_EQ(out, std::string("\x00\x03", 2));  // the file ends with the address space
}

}  // namespace
}  // namespace q19::datafile
