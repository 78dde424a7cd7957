// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/switches.h"

#include <gtest/gtest.h>

#include <string>

namespace q19::fontconv {
namespace {

// Runs the switch block parser over tables of blocks and compares where faults are placed, which
// codes are allowed and which letter positions remain. AllowedList turns the code set into short
// text, so an expected set can be written as a string. A new SwitchState per table row keeps cases
// apart, while the later tests reuse one state to show that each parse starts afresh.
struct FaultCase {
  std::string block;  // without the "/"
  std::string shown;  // what the message shows of it
};

TEST(ParseSwitchBlock, FaultsShowTheBlockUpToTheFaultyCharacter) {
  // A fault counts the character that reveals it. "al" fails at the L, which closes a range
  // without a number, and "a65536" only at its last digit, since 6553 is still within the limit of
  // 32767.
  const FaultCase cases[] = {
      {"a", "a"},           {"a-5", "a-"},        {"a5-", "a5-"},     {"5", "5"},
      {"x", "x"},           {"l o", "l "},        {"a65536", "a65536"}, {"a32768", "a32768"},
      {"a1--2", "a1--"},    {"a1-2-3", "a1-2-"},  {"al", "al"},       {"ia5-a7", "ia5-a"},
      {"la1,2", "la1,"},    {"-", "-"},           {"lA", "lA"},       {"i\xe0", "i\xe0"},
  };
  for (const auto& c : cases) {
    SwitchState state;
    const SwitchParse parse = ParseSwitchBlock(c.block, state);
    EXPECT_FALSE(parse.ok) << c.block;
    EXPECT_EQ(c.block.substr(0, parse.shown), c.shown) << c.block;
  }
}

// Writes runs of set bits as "65,70-90", with a run of one code as a single number. The loop goes
// on to 256, which counts as not set, so that a run reaching 255 is closed as well.
std::string AllowedList(const SwitchState& s) {
  std::string out;
  int from = -1;
  for (int code = 0; code <= 256; ++code) {
    const bool on = code < 256 && s.allowedCodes.test(static_cast<std::size_t>(code));
    if (on && from < 0) from = code;
    if (!on && from >= 0) {
      out += (out.empty() ? "" : ",") + std::to_string(from) +
             (code - 1 == from ? "" : "-" + std::to_string(code - 1));
      from = -1;
    }
  }
  return out;
}

struct RangeCase {
  std::string block;
  std::string allowed;
};

TEST(ParseSwitchBlock, RangesAllowTheirCodes) {
  // "a300" is valid but leaves nothing allowed, since its A has already emptied the set; "a010" is
  // read as decimal 10.
  const RangeCase cases[] = {
      {"", "0-255"},
      {"A65", "65"},
      {"a65", "65"},
      {"a90-65", "65-90"},
      {"a300", ""},
      {"a300a5", "5"},
      {"a250-300", "250-255"},
      {"a32767", ""},
      {"ia128-175a224-241", "128-175,224-241"},
      {"a0-0", "0"},
      {"a010", "10"},
      {"a65i", "65"},
  };
  for (const auto& c : cases) {
    SwitchState state;
    ASSERT_TRUE(ParseSwitchBlock(c.block, state).ok) << c.block;
    EXPECT_EQ(AllowedList(state), c.allowed) << c.block;
  }
}

TEST(ParseSwitchBlock, LettersKeepTheirPositionsAndOnlyTheLastWriteLetterStays) {
  SwitchState state;
  ASSERT_TRUE(ParseSwitchBlock("lll", state).ok);
  EXPECT_EQ(state.L, 3u);
  EXPECT_EQ(state.FormatToWrite(), WriteFormat::LaserJet);

  ASSERT_TRUE(ParseSwitchBlock("lts", state).ok);
  EXPECT_EQ(state.FormatToWrite(), WriteFormat::Screen);
  EXPECT_EQ(state.L, 0u);
  EXPECT_EQ(state.T, 0u);
  EXPECT_EQ(state.S, 3u);

  ASSERT_TRUE(ParseSwitchBlock("STL", state).ok);
  EXPECT_EQ(state.FormatToWrite(), WriteFormat::LaserJet);

  // The position counts range characters too: the second O is the seventh character and replaces
  // position 2.
  ASSERT_TRUE(ParseSwitchBlock("ioa1-2o", state).ok);
  EXPECT_EQ(state.I, 1u);
  EXPECT_EQ(state.O, 7u);
  EXPECT_EQ(state.FormatToWrite(), WriteFormat::None);
}

TEST(ParseSwitchBlock, ANewBlockReplacesTheWholeState) {
  SwitchState state;
  ASSERT_TRUE(ParseSwitchBlock("isoa65", state).ok);
  ASSERT_TRUE(ParseSwitchBlock("", state).ok);
  EXPECT_EQ(state.I + state.S + state.O, 0u);
  EXPECT_TRUE(state.allowedCodes.all());
}

TEST(ParseSwitchBlock, PositionsBeyond255AreKept) {
  SwitchState state;
  // The L stands at 301, a position that would not fit in one byte.
  const std::string block = std::string(300, 'i') + "l";
  ASSERT_TRUE(ParseSwitchBlock(block, state).ok);
  EXPECT_EQ(state.L, 301u);
  EXPECT_EQ(state.FormatToWrite(), WriteFormat::LaserJet);
}

}  // namespace
}  // namespace q19::fontconv
