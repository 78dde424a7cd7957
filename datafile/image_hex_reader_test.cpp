// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_hex_reader.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::HexRecord;
using testing::Lines;

using testing::Bytes;
using testing::LoadCase;
using testing::Runs;

// The tests hand ReadIntelHex texts, most of them put together with Lines and HexRecord and the
// rest spelled out where a fault has to be placed exactly, and compare the result and the image
// with what the records mean. One table holds the layouts and faults, each row with its error, its
// line and the bytes that should be in the image afterwards. The later tests look at the parts of
// LoadResult the table leaves out: both checksums, the overlap, the start address and the count of
// data records.
const std::string kEnd = ":00000001FF";

TEST(ImageHexReader, LoadsEveryRecordTypeOrNamesTheFaultAndItsLine) {
  // A row gives a name, the text, the expected error and its line, then the expected runs as
  // address and bytes. Lines count from 1, blank ones included; 0 goes with success and with a
  // text that has no lines. In a failing row the runs are what was stored before the error. Worked
  // example for the wrap: segment 0x1000 x 16 is base 0x10000, so four bytes at offset 0xFFFE land
  // at 0x1FFFE, 0x1FFFF, 0x10000 and 0x10001. The wrong-length rows with data carry correct
  // checksums, so only LL is at fault.
  const LoadCase cases[] = {
      {"data at its offset", Lines({HexRecord(0, 0x0100, {1, 2, 3}), kEnd}), LoadError::None, 0, {{0x100, {1, 2, 3}}}},
      {"02 sets segment x 16", Lines({HexRecord(2, 0, {0x10, 0x00}), HexRecord(0, 0x0004, {7}), kEnd}), LoadError::None, 0,
       {{0x10004, {7}}}},
      {"02: the offset wraps within the segment",
       Lines({HexRecord(2, 0, {0x10, 0x00}), HexRecord(0, 0xFFFE, {1, 2, 3, 4}), kEnd}), LoadError::None, 0,
       {{0x10000, {3, 4}}, {0x1FFFE, {1, 2}}}},
      {"04 sets the upper 16 bits", Lines({HexRecord(4, 0, {0x08, 0x00}), HexRecord(0, 0x0010, {5, 6}), kEnd}),
       LoadError::None, 0, {{0x08000010, {5, 6}}}},
      {"04: a record runs on past 64 KiB", Lines({HexRecord(4, 0, {0x00, 0x01}), HexRecord(0, 0xFFFF, {1, 2}), kEnd}),
       LoadError::None, 0, {{0x1FFFF, {1, 2}}}},
      {"without a base record a record runs on past 64 KiB", Lines({HexRecord(0, 0xFFFF, {1, 2}), kEnd}), LoadError::None,
       0, {{0xFFFF, {1, 2}}}},
      {"04 after 02 leaves segment mode",
       Lines({HexRecord(2, 0, {0x10, 0x00}), HexRecord(4, 0, {0x00, 0x02}), HexRecord(0, 0xFFFF, {1, 2}), kEnd}),
       LoadError::None, 0, {{0x2FFFF, {1, 2}}}},
      {"CR LF, blank lines, blanks around a record, lower case",
       "\r\n  :0300100001aBcD74 \r\n\r\n:00000001ff\r\n\r\n", LoadError::None, 0, {{0x10, {1, 0xAB, 0xCD}}}},
      {"tabs around records keep the line count", "\t:0100000001FE\t\n\t\nX\n", LoadError::NotARecord, 3, {{0, {1}}}},
      {"an empty data record", Lines({HexRecord(0, 0x1234, {}), kEnd}), LoadError::None, 0, {}},
      {"Ctrl-Z after the end record", Lines({HexRecord(0, 0, {1}), kEnd}) + "\x1A garbage", LoadError::None, 0, {{0, {1}}}},
      {"a line without the colon", Lines({HexRecord(0, 0, {1}), " garbage", kEnd}), LoadError::NotARecord, 2, {{0, {1}}}},
      {"a character that is not a digit", Lines({":0100000G01FE", kEnd}), LoadError::NotHex, 1, {}},
      {"an odd number of digits", Lines({":01000000010", kEnd}), LoadError::NotHex, 1, {}},
      {"fewer bytes than LL says", Lines({":0200000001FD", kEnd}), LoadError::WrongLength, 1, {}},
      {"more bytes than LL says", Lines({":010000000102FC", kEnd}), LoadError::WrongLength, 1, {}},
      {"a header cut short", Lines({":0100", kEnd}), LoadError::WrongLength, 1, {}},
      {"a line far longer than any record", Lines({":" + std::string(600, '0'), kEnd}), LoadError::WrongLength, 1, {}},
      {"type 06", Lines({HexRecord(6, 0, {}), kEnd}), LoadError::UnknownType, 1, {}},
      {"an 02 record of one byte", Lines({HexRecord(2, 0, {0x10}), kEnd}), LoadError::BadRecord, 1, {}},
      {"an 05 record of two bytes", Lines({HexRecord(5, 0, {1, 2}), kEnd}), LoadError::BadRecord, 1, {}},
      {"an end record with data", Lines({HexRecord(1, 0, {1})}), LoadError::BadRecord, 1, {}},
      {"data past 0xFFFFFFFF", Lines({HexRecord(4, 0, {0xFF, 0xFF}), HexRecord(0, 0xFFFF, {1, 2}), kEnd}),
       LoadError::AddressOverflow, 2, {}},
      {"no end record", Lines({HexRecord(0, 0, {1}), HexRecord(0, 1, {2})}), LoadError::NoEndRecord, 2, {{0, {1, 2}}}},
      {"an empty text", "", LoadError::NoEndRecord, 0, {}},
      {"a record after the end record", Lines({kEnd, HexRecord(0, 0, {1})}), LoadError::AfterEnd, 2, {}},
      {"a second file after the first", Lines({HexRecord(0, 0, {1}), kEnd, HexRecord(0, 8, {2}), kEnd}),
       LoadError::AfterEnd, 3, {{0, {1}}}},
      {"the same value twice", Lines({HexRecord(0, 0, {1, 2}), HexRecord(0, 1, {2, 3}), kEnd}), LoadError::None, 0,
       {{0, {1, 2, 3}}}},
      {"two values for one address", Lines({HexRecord(0, 0, {1, 2}), HexRecord(0, 1, {9}), kEnd}), LoadError::Overlap, 2,
       {{0, {1, 2}}}},
  };
  // ReadIntelHex is overloaded and has a defaulted parameter, so the lambda picks the string_view
  // form and leaves the options at their defaults, under which differing values for one address
  // are an error.
  testing::ExpectLoads(cases, [](std::string_view text, DataImage& image) { return ReadIntelHex(text, image); });
}

TEST(ImageHexReader, AChecksumErrorNamesBothChecksums) {
  DataImage image;
  // The second record's bytes 01 00 10 00 05 add up to 0x16, so CC should be 0x100 - 0x16 = 0xEA;
  // the text says EB.
  const LoadResult result = ReadIntelHex(Lines({HexRecord(0, 0, {1}), ":0100100005EB", kEnd}), image);
  EXPECT_EQ(result.error, LoadError::Checksum);
  EXPECT_EQ(result.line, 2u);
  EXPECT_EQ(result.expected, 0xEAu);
  EXPECT_EQ(result.found, 0xEBu);
  EXPECT_FALSE(image.At(0x10));  // a record that does not add up stores nothing
}

TEST(ImageHexReader, EveryRecordsChecksumCountsNotOnlyTheDataRecords) {
  // Each CC is one away from the right value (EC, F2, F7 and FF), and type and length are valid,
  // so the checksum is the only fault to find. The last record is an end record followed by a good
  // one: it must fail as a checksum error, not as a record after the end.
  for (const char* record : {":020000021000ED", ":020000040800F3", ":0400000500000000F6", ":00000001FE"}) {
    DataImage image;
    EXPECT_EQ(ReadIntelHex(Lines({record, kEnd}), image).error, LoadError::Checksum) << record;
  }
}

TEST(ImageHexReader, AnOverlapNamesTheAddressAndBothValues) {
  DataImage image;
  // With base 0x08000000 the first data record fills 0x08000100 to 0x08000102, and the second puts
  // 0x33 on the last of these, which already holds 3.
  const std::string text =
      Lines({HexRecord(4, 0, {0x08, 0x00}), HexRecord(0, 0x0100, {1, 2, 3}), HexRecord(0, 0x0102, {0x33}), kEnd});
  const LoadResult result = ReadIntelHex(text, image);
  EXPECT_EQ(result.error, LoadError::Overlap);
  EXPECT_EQ(result.line, 3u);
  // The stored value comes first, the one the later record brings second.
  EXPECT_EQ(result.overlap, (Overlap{0x08000102, 3, 0x33}));
}

TEST(ImageHexReader, AllowingOverlapsTakesTheLaterValue) {
  DataImage image;
  const std::string text = Lines({HexRecord(0, 0, {1, 2, 3}), HexRecord(0, 1, {9}), kEnd});
  // The policy is the only option changed; the same clash under the default options is an error,
  // as the table's last row shows.
  EXPECT_TRUE(ReadIntelHex(text, image, {.overlap = OverlapPolicy::TakeLater}).Ok());
  // Only address 1 changes: the 3 behind it stays, and the image is still one run.
  EXPECT_EQ(Contents(image), (Runs{{0, {1, 9, 3}}}));
}

TEST(ImageHexReader, ReportsTheStartAddressAndCountsTheDataRecords) {
  DataImage image;
  // The four data bytes of an 05 record are the address, most significant first: 08 00 01 91 gives
  // 0x08000191.
  LoadResult result = ReadIntelHex(Lines({HexRecord(0, 0, {1}), HexRecord(5, 0, {0x08, 0x00, 0x01, 0x91}), kEnd}), image);
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.start, (StartAddress{StartAddress::Linear, 0x08000191}));
  // The start and end records are not counted, only the one of type 00.
  EXPECT_EQ(result.dataRecords, 1u);
  result = ReadIntelHex(Lines({HexRecord(3, 0, {0x12, 0x34, 0x56, 0x78}), kEnd}), image);
  // For an 03 record CS and IP are kept side by side, CS 0x1234 in the upper half and IP 0x5678 in
  // the lower; they are not combined into one linear address.
  EXPECT_EQ(result.start, (StartAddress{StartAddress::Segmented, 0x12345678}));
}

TEST(ImageHexReader, TakesAllOf255ByteRecords) {
  DataImage image;
  // 255 is the largest count the single LL byte can express, so this is the longest record the
  // format allows.
  const Bytes data = testing::Pattern(255);
  ASSERT_TRUE(ReadIntelHex(Lines({HexRecord(0, 0x0001, data), kEnd}), image).Ok());
  EXPECT_EQ(Contents(image), (Runs{{1, data}}));
}

}  // namespace
}  // namespace q19::datafile
