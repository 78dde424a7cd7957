// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q19::datafile {
namespace {

// Checks how text is cut into numbered lines, how hex digits become bytes, and how a record's text
// is built beside its running sum. The line cases go through one helper that copies out the lines
// with their numbers, so a whole text compares with a list. The digit cases check the outcome
// together with the bytes decoded before it.
struct NumberedLine {
  std::size_t number;
  std::string text;
  bool operator==(const NumberedLine&) const = default;
};

// Number() is read after Next() has succeeded, so a line is paired with its own number and not the
// one before.
std::vector<NumberedLine> AllLines(std::string_view text) {
  RecordLines lines(text);
  std::vector<NumberedLine> result;
  for (std::string_view line; lines.Next(line);) result.push_back({lines.Number(), std::string(line)});
  return result;
}

TEST(RecordLines, EndAtLfCrLfCrOrCtrlZOnly) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<NumberedLine> lines;
  };
  const std::vector<Case> cases = {
      {"LF, CR LF and CR alike", "a\nb\r\nc\rd", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
      {"LF CR is two line ends", "a\n\rb\n", {{1, "a"}, {3, "b"}}},
      {"blank lines and blanks around a line left out", "\n  \t\n\t x y \t\r\n", {{3, "x y"}}},
      {"other control characters stay in the line", std::string("a\x01\x7F\tb\x00" "c\n", 8), {{1, std::string("a\x01\x7F\tb\x00" "c", 7)}}},
      {"Ctrl-Z ends the text inside a line", "a\nb\x1A" "c\nd\n", {{1, "a"}, {2, "b"}}},
      {"Ctrl-Z right after a CR", "a\r\x1A" "b", {{1, "a"}}},
      {"a CR before the LF further on ends the line first", "ab\rcd\nef", {{1, "ab"}, {2, "cd"}, {3, "ef"}}},
      {"bytes above 0x7F are characters", "\xFF\xFE\n", {{1, "\xFF\xFE"}}},
      {"nothing at all", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllLines(c.text), c.lines) << c.what;
}

TEST(RecordLines, ALongLineIsOneLine) {
  const std::string line(100000, 'A');
  EXPECT_EQ(AllLines(line + "\r\n" + line), (std::vector<NumberedLine>{{1, line}, {2, line}}));
}

TEST(DecodeHexBytes, PairsOfEitherCaseAndWhereTheyStop) {
  struct Case {
    std::string digits;
    DigitsOutcome outcome;
    std::vector<std::uint8_t> bytes;  // those decoded before the outcome
  };
  // The last two rows are equally long, one byte over the limit. A bad last digit gives NotHex
  // rather than TooLong, and in both the count ends at zero.
  const std::vector<Case> cases = {
      {"00ff7Fa5", DigitsOutcome::Ok, {0x00, 0xFF, 0x7F, 0xA5}},
      {"", DigitsOutcome::Ok, {}},
      {"0A1", DigitsOutcome::NotHex, {0x0A}},    // an odd count
      {"0AG1", DigitsOutcome::NotHex, {0x0A}},   // the high digit
      {"0A1G", DigitsOutcome::NotHex, {0x0A}},   // the low digit
      {"0A 1", DigitsOutcome::NotHex, {0x0A}},
      {"\xB0" "1", DigitsOutcome::NotHex, {}},  // not ASCII
      {std::string(2 * LongestRecordBytes + 2, 'F'), DigitsOutcome::TooLong, {}},
      {std::string(2 * LongestRecordBytes + 1, 'F') + "x", DigitsOutcome::NotHex, {}},
  };
  for (const Case& c : cases) {
    RecordBytes out{};
    // Starts at a wrong value, so a call that fails or decodes nothing must still set the count to
    // pass.
    std::size_t count = 99;
    EXPECT_EQ(DecodeHexBytes(c.digits, out, count), c.outcome) << c.digits;
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)), c.bytes)
        << c.digits;
  }
  RecordBytes out{};
  std::size_t count = 0;
  EXPECT_EQ(DecodeHexBytes(std::string(2 * LongestRecordBytes, 'e'), out, count), DigitsOutcome::Ok);
  EXPECT_EQ(count, LongestRecordBytes);
}

TEST(RecordText, UpperCaseDigitsSummedAndTheChecksumAfter) {
  RecordText text;
  text.Start("S1");
  text.Byte(0x05);
  text.Number(0x00AB, 2);
  const std::uint8_t data[] = {0x01, 0xfe};
  text.Bytes(data);
  // 05 + AB + 01 + FE is 1AF, cut to the byte AF; its complement is the 50 that ends the line.
  EXPECT_EQ(text.Sum(), static_cast<std::uint8_t>(0x05 + 0xAB + 0x01 + 0xFE));
  EXPECT_EQ(text.Finish(static_cast<std::uint8_t>(~text.Sum()), true), "S10500AB01FE50\r\n");
  // Starting again drops the earlier text. Finish writes the checksum it is handed, here 0, and
  // its flag picks CR LF or LF.
  text.Start(":");
  text.Number(0x12345678, 4);
  EXPECT_EQ(text.Finish(0, false), ":1234567800\n");
}

}  // namespace
}  // namespace q19::datafile
