// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/window.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "textui/console.h"
#include "textui/text.h"

namespace q19::textui {
namespace {

using charset::operator""_cp;

// A background where every cell differs from its neighbours, so a misplaced restore shows.
void paintPattern(Screen& s) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      s.put(row, column, {static_cast<std::uint8_t>(0x21 + (row * 7 + column) % 90),
                          static_cast<std::uint8_t>((row * 16 + column) & 0xFF)});
}

TEST(Centring, FollowsTheInteriorFormula) {
  EXPECT_EQ(centredColumn(59, 79, 13), 63);
  HeadlessConsole console;
  Window* note = console.windows().open({.outer = {58, 2, 80, 4}, .colours = {0x1F, 0x9F, 0x1F}});
  ASSERT_NE(note, nullptr);
  note->writeCentred(1, "Processing..."_cp, 0x1F);
  EXPECT_EQ(console.screen().rowText(3).substr(62, 13), "Processing...");
  EXPECT_EQ(console.screen().cell(3, 62).ch, ' ');
  EXPECT_EQ(console.screen().cell(3, 76).ch, ' ');
}

TEST(Centring, InAWidthPadsWithTheOddBlankOnTheRight) {
  struct Case {
    std::string_view text;
    int width;
    std::string_view expected;
  };
  for (const Case& c : {Case{"ab", 5, " ab  "}, Case{"abc", 5, " abc "}, Case{"abcdef", 4, "abcdef"},
                        Case{"", 3, "   "}}) {
    EXPECT_EQ(centreInWidth(c.text, c.width), c.expected) << '"' << c.text << "\" in " << c.width;
  }
}

TEST(Window, DrawsFrameHeaderAndShadow) {
  HeadlessConsole console;
  Screen& s = console.screen();
  s.fill(1, 1, kRows * kColumns, 0xB1, 0x13);
  Window* w = console.windows().open({.outer = {20, 7, 60, 11}, .colours = {0x70, 0x7F, 0x74}, .header = " Read EPROM "});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(s.cell(7, 20), (Cell{0xD5, 0x7F}));
  EXPECT_EQ(s.cell(7, 60), (Cell{0xB8, 0x7F}));
  EXPECT_EQ(s.cell(11, 20), (Cell{0xD4, 0x7F}));
  EXPECT_EQ(s.cell(11, 60), (Cell{0xBE, 0x7F}));
  EXPECT_EQ(s.cell(9, 20), (Cell{0xB3, 0x7F}));
  EXPECT_EQ(s.cell(11, 40), (Cell{0xCD, 0x7F}));
  EXPECT_EQ(s.cell(9, 40), (Cell{' ', 0x70}));
  // Interior 21..59: 12 characters start at ((20 + 58 + 1) div 2) - 6 + 1 = 34.
  EXPECT_EQ(s.rowText(7).substr(33, 12), " Read EPROM ");
  EXPECT_EQ(s.cell(7, 34).attr, 0x74);
  EXPECT_EQ(s.cell(7, 33), (Cell{0xCD, 0x7F}));
  // Shadow: one row below and two columns right, characters kept.
  EXPECT_EQ(s.cell(8, 61), (Cell{0xB1, 0x08}));
  EXPECT_EQ(s.cell(12, 62), (Cell{0xB1, 0x08}));
  EXPECT_EQ(s.cell(12, 22), (Cell{0xB1, 0x08}));
  EXPECT_EQ(s.cell(12, 21), (Cell{0xB1, 0x13}));
  EXPECT_EQ(s.cell(7, 61), (Cell{0xB1, 0x13}));
  // Writes are window-relative and clipped to the interior.
  w->write(1, 38, "abcd", 0x71);
  EXPECT_EQ(s.cell(8, 58).ch, 'a');
  EXPECT_EQ(s.cell(8, 59).ch, 'b');
  EXPECT_EQ(s.cell(8, 60).ch, 0xB3);
}

TEST(Window, ThreeDeepClosedInReverseRestoreEveryCell) {
  HeadlessConsole console;
  Screen& s = console.screen();
  paintPattern(s);
  const Screen before = s;
  WindowStack& stack = console.windows();
  ASSERT_NE(stack.open({.outer = {5, 3, 50, 15}, .colours = {0x70, 0x7F, 0x70}, .header = " One "}), nullptr);
  Window* two = stack.open({.outer = {30, 10, 79, 23}, .colours = {0x1E, 0x1F, 0x17}, .header = " Two "});
  ASSERT_NE(two, nullptr);
  two->write(2, 2, "inside two", 0x1E);
  ASSERT_NE(stack.open({.outer = {1, 12, 40, 25}, .colours = {0x4E, 0x4F, 0x4F}, .frame = kDoubleFrame}), nullptr);
  EXPECT_EQ(stack.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(stack.close());
  EXPECT_FALSE(stack.close());
  EXPECT_EQ(s.dumpText(), before.dumpText());
  EXPECT_EQ(s.dumpAttrs(), before.dumpAttrs());
}

TEST(Window, ClosingOneBelowTheTopKeepsTheOthersAndRestoresAll) {
  HeadlessConsole console;
  Screen& s = console.screen();
  paintPattern(s);
  const Screen before = s;
  WindowStack& stack = console.windows();
  Window* prompt = stack.open({.outer = {20, 5, 60, 9}, .colours = {0x70, 0x7F, 0x70}, .header = " Prompt "});
  Window* compare = stack.open({.outer = {22, 11, 58, 22}, .colours = {0x70, 0x7F, 0x70}});
  Window* list = stack.open({.outer = {1, 1, 19, 22}, .colours = {0x07, 0x2F, 0x2F}});
  ASSERT_TRUE(prompt && compare && list);
  list->printLine(" 00001234: AA FF");
  const Screen withAll = s;
  const std::uint32_t listId = list->id();
  ASSERT_TRUE(stack.close(*compare));
  // The list window and its shadow over the prompt window are as they were.
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 21; ++column) EXPECT_EQ(s.cell(row, column), withAll.cell(row, column));
  ASSERT_TRUE(stack.close(*prompt));
  ASSERT_NE(stack.find(listId), nullptr);
  ASSERT_TRUE(stack.close(listId));
  EXPECT_EQ(s.dumpText(), before.dumpText());
  EXPECT_EQ(s.dumpAttrs(), before.dumpAttrs());
}

TEST(Window, ExplodeEndsOnTheSameScreenAsAPlainOpen) {
  HeadlessConsole plain, exploding;
  paintPattern(plain.screen());
  paintPattern(exploding.screen());
  const WindowSpec spec{.outer = {20, 8, 60, 17}, .colours = {0x1F, 0x17, 0x16}, .header = " About "};
  exploding.windows().setExplode(true);
  exploding.windows().setSound(true);
  exploding.windows().setExplodeDelay(30);
  ASSERT_NE(plain.windows().open(spec), nullptr);
  ASSERT_NE(exploding.windows().open(spec), nullptr);
  EXPECT_EQ(exploding.screen().dumpText(), plain.screen().dumpText());
  EXPECT_EQ(exploding.screen().dumpAttrs(), plain.screen().dumpAttrs());
  EXPECT_EQ(plain.virtualClock().TotalDelayMs(), 0);
  const auto delayed = exploding.virtualClock().TotalDelayMs();
  EXPECT_GT(delayed, 0);
  EXPECT_EQ(delayed % 30, 0);
  const auto& tones = exploding.recordingTone().Events();
  ASSERT_GE(tones.size(), 2u);
  EXPECT_GT(tones.front().hz, 0u);
  EXPECT_EQ(tones.back().hz, 0u);
  EXPECT_TRUE(plain.recordingTone().Events().empty());
}

TEST(Window, ExplodeWithoutSoundIsSilent) {
  HeadlessConsole console;
  console.windows().setExplode(true);
  ASSERT_NE(console.windows().open({.outer = {10, 10, 30, 14}}), nullptr);
  EXPECT_TRUE(console.recordingTone().Events().empty());
  EXPECT_EQ(console.virtualClock().TotalDelayMs() % 15, 0);
}

TEST(Window, OpeningAWindowThatDoesNotFitFailsAndLeavesTheScreen) {
  HeadlessConsole console;
  paintPattern(console.screen());
  const Screen before = console.screen();
  for (Rect r : {Rect{0, 1, 10, 5}, Rect{70, 20, 81, 25}, Rect{10, 20, 20, 26}, Rect{10, 10, 10, 12}, Rect{5, 5, 9, 5}})
    EXPECT_EQ(console.windows().open({.outer = r}), nullptr) << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
  EXPECT_EQ(console.windows().size(), 0u);
  EXPECT_EQ(console.screen().dumpAttrs(), before.dumpAttrs());
}

TEST(Window, MovesRestoringWhatItLeaves) {
  HeadlessConsole console;
  paintPattern(console.screen());
  const Screen before = console.screen();
  WindowStack& stack = console.windows();
  stack.setShadow(false);
  Window* version = stack.open({.outer = {43, 7, 65, 9}, .colours = {0x1E, 0x1F, 0x17}});
  ASSERT_NE(version, nullptr);
  version->writeCentred(1, "Version 2.08", 0x1E);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stack.move(*version, 3, -1));
  EXPECT_EQ(version->outer(), (Rect{58, 2, 80, 4}));
  EXPECT_EQ(console.screen().rowText(3).substr(62, 12), "Version 2.08");
  EXPECT_FALSE(stack.move(*version, 1, 0));
  EXPECT_EQ(version->outer(), (Rect{58, 2, 80, 4}));
  for (int row = 5; row <= kRows; ++row) EXPECT_EQ(console.screen().rowText(row), before.rowText(row));
  stack.close();
  EXPECT_EQ(console.screen().dumpAttrs(), before.dumpAttrs());
  EXPECT_EQ(console.screen().dumpText(), before.dumpText());
}

TEST(Window, LineOutputWrapsAndScrollsInsideTheWindow) {
  HeadlessConsole console;
  Window* w = console.windows().open({.outer = {1, 1, 7, 5}, .colours = {0x07, 0x2F, 0x2F}});  // 5 x 3 inside
  ASSERT_NE(w, nullptr);
  w->printLine("one");
  w->printLine("two");
  w->print("abcdefg");  // wraps after five
  EXPECT_EQ(console.screen().rowText(2).substr(1, 5), "two  ");
  EXPECT_EQ(console.screen().rowText(3).substr(1, 5), "abcde");
  EXPECT_EQ(console.screen().rowText(4).substr(1, 5), "fg   ");
  EXPECT_EQ(w->lineRow(), 3);
  EXPECT_EQ(w->lineColumn(), 3);
  w->write(w->lineRow(), w->lineColumn(), "X", 0x04);  // a write at the cursor leaves it
  EXPECT_EQ(w->lineColumn(), 3);
  w->newLine();
  EXPECT_EQ(console.screen().rowText(4).substr(1, 5), "     ");
  EXPECT_EQ(console.screen().cell(3, 4), (Cell{'X', 0x04}));
  EXPECT_EQ(console.screen().cell(1, 3).ch, 0xCD);  // the frame did not scroll
}

}  // namespace
}  // namespace q19::textui
