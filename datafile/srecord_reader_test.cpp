// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/srecord_reader.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::Lines;
using testing::Srecord;

using testing::Bytes;
using testing::LoadCase;
using testing::Runs;

// These tests give S-record text to ReadSrecords and check the error, its line, the bytes left in
// the image and the extra results such as header and start address. Srecord builds well-formed
// lines from type, address width, address and data; because the width is given apart from the
// type, it can also build a record too short for its type. Lines with bad digits, counts or
// checksums are spelled out as literals. Many cases share this S9 as their end record.
const std::string kS9 = Srecord(9, 2, 0, {});

TEST(SrecordReader, LoadsEveryRecordTypeOrNamesTheFaultAndItsLine) {
  const LoadCase cases[] = {
      {"S1 at a 16-bit address", Lines({Srecord(1, 2, 0x1234, {1, 2}), kS9}), LoadError::None, 0, {{0x1234, {1, 2}}}},
      {"S2 at a 24-bit address", Lines({Srecord(2, 3, 0x123456, {3}), Srecord(8, 3, 0, {})}), LoadError::None, 0,
       {{0x123456, {3}}}},
      {"S3 at a 32-bit address", Lines({Srecord(3, 4, 0x08000000, {4, 5}), Srecord(7, 4, 0, {})}), LoadError::None, 0,
       {{0x08000000, {4, 5}}}},
      {"S0, S1, S5 and S9 as linkers write them",
       Lines({Srecord(0, 2, 0, {'h', 'i'}), Srecord(1, 2, 0, {1}), Srecord(1, 2, 1, {2}), Srecord(5, 2, 2, {}), kS9}),
       LoadError::None, 0, {{0, {1, 2}}}},
      {"an S6 count", Lines({Srecord(1, 2, 0, {1}), Srecord(6, 3, 1, {}), kS9}), LoadError::None, 0, {{0, {1}}}},
      {"types mixed in one file", Lines({Srecord(1, 2, 0, {1}), Srecord(3, 4, 1, {2}), kS9}), LoadError::None, 0,
       {{0, {1, 2}}}},
      {"CR LF, blank lines, lower case", "\r\nS1050010010Adf\r\n\r\nS9030000fc\r\n", LoadError::None, 0, {{0x10, {1, 0x0A}}}},
      {"a line that is not a record", Lines({Srecord(1, 2, 0, {1}), "X1", kS9}), LoadError::NotARecord, 2, {{0, {1}}}},
      {"S without a type digit", Lines({"SX030000FC", kS9}), LoadError::NotARecord, 1, {}},
      {"S alone", Lines({"S", kS9}), LoadError::NotARecord, 1, {}},
      {"a character that is not a digit", Lines({"S1040000G1FA", kS9}), LoadError::NotHex, 1, {}},
      {"an odd number of digits", Lines({"S10400000", kS9}), LoadError::NotHex, 1, {}},
      {"fewer bytes than the count says", Lines({"S1050000FA", kS9}), LoadError::WrongLength, 1, {}},
      {"more bytes than the count says", Lines({"S103000001FB", kS9}), LoadError::WrongLength, 1, {}},
      {"only a type", Lines({"S1", kS9}), LoadError::WrongLength, 1, {}},
      {"a line far longer than any record", Lines({"S1" + std::string(600, '0'), kS9}), LoadError::WrongLength, 1, {}},
      {"S4 is reserved", Lines({Srecord(4, 2, 0, {}), kS9}), LoadError::UnknownType, 1, {}},
      {"an S3 record too short for its address", Lines({Srecord(3, 2, 0, {}), kS9}), LoadError::BadRecord, 1, {}},
      {"an S9 with data", Lines({Srecord(9, 2, 0, {1})}), LoadError::BadRecord, 1, {}},
      {"an S5 with data", Lines({Srecord(5, 2, 0, {1}), kS9}), LoadError::BadRecord, 1, {}},
      {"data past 0xFFFFFFFF", Lines({Srecord(3, 4, 0xFFFFFFFF, {1, 2}), kS9}), LoadError::AddressOverflow, 1, {}},
      {"data up to 0xFFFFFFFF", Lines({Srecord(3, 4, 0xFFFFFFFE, {1, 2}), kS9}), LoadError::None, 0,
       {{0xFFFFFFFE, {1, 2}}}},
      {"no end record, as srec_cat writes without a start address", Lines({Srecord(1, 2, 0, {1}), Srecord(5, 2, 1, {})}),
       LoadError::None, 0, {{0, {1}}}},
      {"an empty text", "", LoadError::None, 0, {}},
      {"a record after the end record", Lines({kS9, Srecord(1, 2, 0, {1})}), LoadError::AfterEnd, 2, {}},
      {"the same value twice", Lines({Srecord(1, 2, 0, {1, 2}), Srecord(1, 2, 1, {2}), kS9}), LoadError::None, 0,
       {{0, {1, 2}}}},
      {"two values for one address", Lines({Srecord(1, 2, 0, {1, 2}), Srecord(1, 2, 1, {7}), kS9}), LoadError::Overlap,
       2, {{0, {1, 2}}}},
  };
  // The lambda picks the overload for a whole text and lets the options default; a pointer to the
  // function would lose the default argument.
  testing::ExpectLoads(cases, [](std::string_view text, DataImage& image) { return ReadSrecords(text, image); });
}

TEST(SrecordReader, EveryRecordsChecksumCounts) {
  // Each checksum is off from the right one: 1A for 1B, 0A for FA, FC for FB, FD for FC, FB for
  // FA. The S5 also claims one data record where none came before, so its Checksum error shows
  // that the checksum is judged ahead of the count.
  for (const char* record : {"S00600004844521A", "S1040000010A", "S5030001FC", "S9030000FD", "S70500000000FB"}) {
    DataImage image;
    const LoadResult result = ReadSrecords(Lines({record, kS9}), image);
    EXPECT_EQ(result.error, LoadError::Checksum) << record;
    EXPECT_EQ(result.line, 1u) << record;
  }
  DataImage image;
  const LoadResult result = ReadSrecords(Lines({"S1040000010A", kS9}), image);
  // `expected` is the checksum worked out from the bytes, the complement of 04+01, and `found` is
  // the one in the text.
  EXPECT_EQ(result.expected, 0xFAu);
  EXPECT_EQ(result.found, 0x0Au);
}

TEST(SrecordReader, ACountThatDiffersFromTheRecordsReadIsAnError) {
  DataImage image;
  const LoadResult result =
      ReadSrecords(Lines({Srecord(1, 2, 0, {1}), Srecord(1, 2, 1, {2}), Srecord(5, 2, 3, {}), kS9}), image);
  EXPECT_EQ(result.error, LoadError::CountMismatch);
  EXPECT_EQ(result.line, 3u);
  // Here `expected` is the number of data records read and `found` is what the S5 claims, so the
  // file's own figure is again in `found`.
  EXPECT_EQ(result.expected, 2u);
  EXPECT_EQ(result.found, 3u);
}

TEST(SrecordReader, KeepsTheHeaderAndTheStartAddress) {
  DataImage image;
  const LoadResult result = ReadSrecords(
      Lines({Srecord(0, 2, 0, {'f', 'w', '.', 'e', 'l', 'f'}), Srecord(3, 4, 0x08000000, {1}), Srecord(7, 4, 0x08000191, {})}),
      image);
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.header, "fw.elf");
  EXPECT_EQ(result.start, (StartAddress{StartAddress::Linear, 0x08000191}));
  // The S0 and S7 lines are not counted, just the S3.
  EXPECT_EQ(result.dataRecords, 1u);
}

TEST(SrecordReader, AnOverlapNamesTheAddressAndBothValuesUnlessAllowed) {
  const std::string text = Lines({Srecord(2, 3, 0x10000, {1, 2, 3}), Srecord(2, 3, 0x10002, {0x44}), Srecord(8, 3, 0, {})});
  DataImage refused;
  const LoadResult result = ReadSrecords(text, refused);
  EXPECT_EQ(result.error, LoadError::Overlap);
  // The second record lands on the third byte of the first: address 0x10002 already holds 3 and is
  // offered 0x44. The fields are the address, the value present and the value refused.
  EXPECT_EQ(result.overlap, (Overlap{0x10002, 3, 0x44}));
  DataImage allowed;
  // With TakeLater the same text loads in full and 0x44 replaces the 3.
  EXPECT_TRUE(ReadSrecords(text, allowed, {.overlap = OverlapPolicy::TakeLater}).Ok());
  EXPECT_EQ(Contents(allowed), (Runs{{0x10000, {1, 2, 0x44}}}));
}

TEST(SrecordReader, TakesTheLongestRecordOfEachType) {
  for (const int type : {1, 2, 3}) {
    // The count byte reaches 255 and covers address, data and checksum, which leaves 252, 251 and
    // 250 data bytes for S1, S2 and S3.
    const Bytes data = testing::Pattern(static_cast<std::size_t>(255 - (type + 1) - 1), type);
    DataImage image;
    // The S9 end is used for all three types, so S2 and S3 data followed by a 16-bit end record
    // must load as well.
    ASSERT_TRUE(ReadSrecords(Lines({Srecord(type, type + 1, 0x100, data), kS9}), image).Ok()) << type;
    EXPECT_EQ(Contents(image), (Runs{{0x100, data}})) << type;
  }
}

}  // namespace
}  // namespace q19::datafile
