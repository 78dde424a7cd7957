// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>

#include "datafile/hex.h"

namespace q19::datafile {
namespace {

// Checks the conversions between hexadecimal text and signed 32-bit numbers, one table for each
// direction.
TEST(ParseHex, AcceptsDigitsWithTrailingBlanksOnly) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Leading zeros do not count towards the eight digits: "000000001" has nine and is 1, while
  // "123456789" is refused. A trailing tab is not a blank.
  const Case cases[] = {
      {"7ff", 0x7FF},        {"7FF", 0x7FF},     {"0007FF", 0x7FF},   {"1FFFF", 0x1FFFF},
      {"12   ", 0x12},       {"0", 0},           {"FFFFFFFF", -1},    {"80000000", INT32_MIN},
      {"000000001", 1},      {"", std::nullopt}, {"   ", std::nullopt}, {" 12", std::nullopt},
      {"12 3", std::nullopt}, {"-5", std::nullopt}, {"$12", std::nullopt}, {"G", std::nullopt},
      {"123456789", std::nullopt}, {"1\t", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexPreset, KeepsTheLastFiveOfEightDigits) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // Higher digits are lost without an error: -1 is FFFFFFFF and leaves FFFFF.
  const Case cases[] = {{0x20000, "20000"}, {0x800, "00800"}, {1, "00001"},
                        {0, "00000"},       {0xABCDE, "ABCDE"}, {-1, "FFFFF"}};
  for (const Case& c : cases) EXPECT_EQ(HexPreset(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace q19::datafile
