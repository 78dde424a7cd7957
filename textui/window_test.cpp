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
void PaintPattern(Screen& s) {
  // Characters run from 0x21 to 0x7A, so no pattern cell holds a blank. A step right changes the
  // character by 1 and a step down by 7, both modulo 90, so a restore shifted by one cell changes
  // the text dump as well as the attributes.
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      s.Put(row, column, {static_cast<std::uint8_t>(0x21 + (row * 7 + column) % 90),
                          static_cast<std::uint8_t>((row * 16 + column) & 0xFF)});
}

TEST(Centring, FollowsTheInteriorFormula) {
  // Worked through: (58 + 78 + 1) div 2 = 68, minus 13 div 2 = 6, plus 1, gives column 63.
  EXPECT_EQ(CentredColumn(59, 79, 13), 63);
  HeadlessConsole console;
  Window* note = console.Windows().Open({.outer = {58, 2, 80, 4}, .colours = {0x1F, 0x9F, 0x1F}});
  ASSERT_NE(note, nullptr);
  note->WriteCentred(1, "Processing..."_cp, 0x1F);
  // Window row 1 is screen row 3 because the frame occupies row 2. Screen columns count from 1 but
  // substr counts from 0, so index 62 is column 63. The text ends in column 75, leaving 62 and 76
  // blank.
  EXPECT_EQ(console.Screen().RowText(3).substr(62, 13), "Processing...");
  EXPECT_EQ(console.Screen().Cell(3, 62).ch, ' ');
  EXPECT_EQ(console.Screen().Cell(3, 76).ch, ' ');
}

TEST(Centring, InAWidthPadsWithTheOddBlankOnTheRight) {
  struct Case {
    std::string_view text;
    int width;
    std::string_view expected;
  };
  // "ab" in 5 leaves three blanks, split one left and two right. Text wider than the field comes
  // back whole, not cut, and empty text becomes all padding.
  for (const Case& c : {Case{"ab", 5, " ab  "}, Case{"abc", 5, " abc "}, Case{"abcdef", 4, "abcdef"},
                        Case{"", 3, "   "}}) {
    EXPECT_EQ(CentreInWidth(c.text, c.width), c.expected) << '"' << c.text << "\" in " << c.width;
  }
}

TEST(Window, DrawsFrameHeaderAndShadow) {
  HeadlessConsole console;
  Screen& s = console.Screen();
  // The background attribute 0x13 differs from the shadow's 0x08, so the checks below can tell
  // shadowed cells from untouched ones.
  s.Fill(1, 1, kRows * kColumns, 0xB1, 0x13);
  Window* w = console.Windows().Open({.outer = {20, 7, 60, 11}, .colours = {0x70, 0x7F, 0x74}, .header = " Read EPROM "});
  ASSERT_NE(w, nullptr);
  // With no frame given, the default has double horizontal lines and single vertical ones. The
  // three colours are used in the order interior, frame, header.
  EXPECT_EQ(s.Cell(7, 20), (Cell{0xD5, 0x7F}));
  EXPECT_EQ(s.Cell(7, 60), (Cell{0xB8, 0x7F}));
  EXPECT_EQ(s.Cell(11, 20), (Cell{0xD4, 0x7F}));
  EXPECT_EQ(s.Cell(11, 60), (Cell{0xBE, 0x7F}));
  EXPECT_EQ(s.Cell(9, 20), (Cell{0xB3, 0x7F}));
  EXPECT_EQ(s.Cell(11, 40), (Cell{0xCD, 0x7F}));
  EXPECT_EQ(s.Cell(9, 40), (Cell{' ', 0x70}));
  // Interior 21..59: 12 characters start at ((20 + 58 + 1) div 2) - 6 + 1 = 34.
  EXPECT_EQ(s.RowText(7).substr(33, 12), " Read EPROM ");
  EXPECT_EQ(s.Cell(7, 34).attr, 0x74);
  // The header replaces only its own 12 cells of the top edge; the cell just before it is still
  // frame.
  EXPECT_EQ(s.Cell(7, 33), (Cell{0xCD, 0x7F}));
  // Shadow: one row below and two columns right, characters kept.
  EXPECT_EQ(s.Cell(8, 61), (Cell{0xB1, 0x08}));
  EXPECT_EQ(s.Cell(12, 62), (Cell{0xB1, 0x08}));
  // The bottom shadow starts two columns in from the left edge, so 22 is darkened and 21 is not.
  // Likewise the right strip starts one row down, which leaves row 7 clear.
  EXPECT_EQ(s.Cell(12, 22), (Cell{0xB1, 0x08}));
  EXPECT_EQ(s.Cell(12, 21), (Cell{0xB1, 0x13}));
  EXPECT_EQ(s.Cell(7, 61), (Cell{0xB1, 0x13}));
  // Writes are window-relative and clipped to the interior.
  w->Write(1, 38, "abcd", 0x71);
  // Window column 38 is screen column 20 + 38 = 58. The interior ends at 59, so "c" and "d" are
  // dropped and the frame at 60 survives.
  EXPECT_EQ(s.Cell(8, 58).ch, 'a');
  EXPECT_EQ(s.Cell(8, 59).ch, 'b');
  EXPECT_EQ(s.Cell(8, 60).ch, 0xB3);
}

TEST(Window, ThreeDeepClosedInReverseRestoreEveryCell) {
  HeadlessConsole console;
  Screen& s = console.Screen();
  PaintPattern(s);
  // This must be a copy, since s is a reference to the live screen that the windows draw on.
  const Screen before = s;
  WindowStack& stack = console.Windows();
  ASSERT_NE(stack.Open({.outer = {5, 3, 50, 15}, .colours = {0x70, 0x7F, 0x70}, .header = " One "}), nullptr);
  Window* two = stack.Open({.outer = {30, 10, 79, 23}, .colours = {0x1E, 0x1F, 0x17}, .header = " Two "});
  ASSERT_NE(two, nullptr);
  two->Write(2, 2, "inside two", 0x1E);
  // The three windows overlap in columns 30..40 of rows 12..15, so each close has to bring back
  // what the window beneath showed there. This one also touches the left and bottom screen edges,
  // where its shadow has no row to fall on.
  ASSERT_NE(stack.Open({.outer = {1, 12, 40, 25}, .colours = {0x4E, 0x4F, 0x4F}, .frame = kDoubleFrame}), nullptr);
  EXPECT_EQ(stack.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(stack.Close());
  // Closing on an empty stack reports false.
  EXPECT_FALSE(stack.Close());
  EXPECT_EQ(s.DumpText(), before.DumpText());
  EXPECT_EQ(s.DumpAttrs(), before.DumpAttrs());
}

TEST(Window, ClosingOneBelowTheTopKeepsTheOthersAndRestoresAll) {
  HeadlessConsole console;
  Screen& s = console.Screen();
  PaintPattern(s);
  const Screen before = s;
  WindowStack& stack = console.Windows();
  Window* prompt = stack.Open({.outer = {20, 5, 60, 9}, .colours = {0x70, 0x7F, 0x70}, .header = " Prompt "});
  Window* compare = stack.Open({.outer = {22, 11, 58, 22}, .colours = {0x70, 0x7F, 0x70}});
  // The list covers columns 1..19 and its shadow falls on 20 and 21, the two leftmost columns of
  // the prompt window in rows 5..9.
  Window* list = stack.Open({.outer = {1, 1, 19, 22}, .colours = {0x07, 0x2F, 0x2F}});
  ASSERT_TRUE(prompt && compare && list);
  list->PrintLine(" 00001234: AA FF");
  const Screen withAll = s;
  // The id is taken while the window is open and used for lookup after the other two have been
  // closed.
  const std::uint32_t listId = list->Id();
  ASSERT_TRUE(stack.Close(*compare));
  // The list window and its shadow over the prompt window are as they were.
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 21; ++column) EXPECT_EQ(s.Cell(row, column), withAll.Cell(row, column));
  // The prompt is now the bottom window, with the list's shadow still lying over its left edge.
  ASSERT_TRUE(stack.Close(*prompt));
  ASSERT_NE(stack.Find(listId), nullptr);
  ASSERT_TRUE(stack.Close(listId));
  EXPECT_EQ(s.DumpText(), before.DumpText());
  EXPECT_EQ(s.DumpAttrs(), before.DumpAttrs());
}

TEST(Window, ExplodeEndsOnTheSameScreenAsAPlainOpen) {
  HeadlessConsole plain, exploding;
  PaintPattern(plain.Screen());
  PaintPattern(exploding.Screen());
  const WindowSpec spec{.outer = {20, 8, 60, 17}, .colours = {0x1F, 0x17, 0x16}, .header = " About "};
  // These settings belong to the window stack and are made before Open, which runs the whole
  // animation before it returns.
  exploding.Windows().SetExplode(true);
  exploding.Windows().SetSound(true);
  exploding.Windows().SetExplodeDelay(30);
  ASSERT_NE(plain.Windows().Open(spec), nullptr);
  ASSERT_NE(exploding.Windows().Open(spec), nullptr);
  EXPECT_EQ(exploding.Screen().DumpText(), plain.Screen().DumpText());
  EXPECT_EQ(exploding.Screen().DumpAttrs(), plain.Screen().DumpAttrs());
  EXPECT_EQ(plain.VirtualClock().TotalDelayMs(), 0);
  const auto delayed = exploding.VirtualClock().TotalDelayMs();
  EXPECT_GT(delayed, 0);
  // The virtual clock adds up the requested delays, so the total must be a whole number of 30 ms
  // steps.
  EXPECT_EQ(delayed % 30, 0);
  const auto& tones = exploding.RecordingTone().Events();
  // At least two events are needed so that the first, a real tone, and the last, a frequency of 0
  // that ends the sound, are separate.
  ASSERT_GE(tones.size(), 2u);
  EXPECT_GT(tones.front().hz, 0u);
  EXPECT_EQ(tones.back().hz, 0u);
  EXPECT_TRUE(plain.RecordingTone().Events().empty());
}

TEST(Window, ExplodeWithoutSoundIsSilent) {
  HeadlessConsole console;
  console.Windows().SetExplode(true);
  ASSERT_NE(console.Windows().Open({.outer = {10, 10, 30, 14}}), nullptr);
  EXPECT_TRUE(console.RecordingTone().Events().empty());
  // No delay was set here, so the total is checked against steps of 15 ms.
  EXPECT_EQ(console.VirtualClock().TotalDelayMs() % 15, 0);
}

TEST(Window, OpeningAWindowThatDoesNotFitFailsAndLeavesTheScreen) {
  HeadlessConsole console;
  PaintPattern(console.Screen());
  const Screen before = console.Screen();
  // Each rectangle breaks one limit: left of column 1, right of column 80, below row 25, only one
  // column wide, only one row high.
  for (Rect r : {Rect{0, 1, 10, 5}, Rect{70, 20, 81, 25}, Rect{10, 20, 20, 26}, Rect{10, 10, 10, 12}, Rect{5, 5, 9, 5}})
    EXPECT_EQ(console.Windows().Open({.outer = r}), nullptr) << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
  EXPECT_EQ(console.Windows().size(), 0u);
  EXPECT_EQ(console.Screen().DumpAttrs(), before.DumpAttrs());
}

TEST(Window, MovesRestoringWhatItLeaves) {
  HeadlessConsole console;
  PaintPattern(console.Screen());
  const Screen before = console.Screen();
  WindowStack& stack = console.Windows();
  // Without a shadow the window changes only the cells inside its own rectangle, so the rows it
  // has left can be compared directly.
  stack.SetShadow(false);
  Window* version = stack.Open({.outer = {43, 7, 65, 9}, .colours = {0x1E, 0x1F, 0x17}});
  ASSERT_NE(version, nullptr);
  version->WriteCentred(1, "Version 2.08", 0x1E);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stack.Move(*version, 3, -1));
  // Five moves of (3, -1) add 15 to the columns and take 5 from the rows: 43..65 becomes 58..80
  // and 7..9 becomes 2..4.
  EXPECT_EQ(version->Outer(), (Rect{58, 2, 80, 4}));
  EXPECT_EQ(console.Screen().RowText(3).substr(62, 12), "Version 2.08");
  // The right edge is already at column 80, so a further step is refused and the position stays as
  // it was.
  EXPECT_FALSE(stack.Move(*version, 1, 0));
  EXPECT_EQ(version->Outer(), (Rect{58, 2, 80, 4}));
  // The window started on rows 7..9 and now ends at row 4, so everything from row 5 down must be
  // background again.
  for (int row = 5; row <= kRows; ++row) EXPECT_EQ(console.Screen().RowText(row), before.RowText(row));
  stack.Close();
  EXPECT_EQ(console.Screen().DumpAttrs(), before.DumpAttrs());
  EXPECT_EQ(console.Screen().DumpText(), before.DumpText());
}

TEST(Window, LineOutputWrapsAndScrollsInsideTheWindow) {
  HeadlessConsole console;
  Window* w = console.Windows().Open({.outer = {1, 1, 7, 5}, .colours = {0x07, 0x2F, 0x2F}});  // 5 x 3 inside
  ASSERT_NE(w, nullptr);
  w->PrintLine("one");
  w->PrintLine("two");
  w->Print("abcdefg");  // wraps after five
  // The two lines put the cursor on the last interior row. Wrapping after "abcde" then scrolls the
  // interior by one, which pushes out "one" and moves "two" to the top.
  EXPECT_EQ(console.Screen().RowText(2).substr(1, 5), "two  ");
  EXPECT_EQ(console.Screen().RowText(3).substr(1, 5), "abcde");
  EXPECT_EQ(console.Screen().RowText(4).substr(1, 5), "fg   ");
  // The cursor is window-relative and counts from 1: after "fg" the next free column is 3 on the
  // bottom row.
  EXPECT_EQ(w->LineRow(), 3);
  EXPECT_EQ(w->LineColumn(), 3);
  w->Write(w->LineRow(), w->LineColumn(), "X", 0x04);  // a write at the cursor leaves it
  EXPECT_EQ(w->LineColumn(), 3);
  w->NewLine();
  EXPECT_EQ(console.Screen().RowText(4).substr(1, 5), "     ");
  // The X was written at window row 3, column 3, which is screen row 4, column 4. The scroll lifts
  // it to row 3 with its own attribute 0x04.
  EXPECT_EQ(console.Screen().Cell(3, 4), (Cell{'X', 0x04}));
  EXPECT_EQ(console.Screen().Cell(1, 3).ch, 0xCD);  // the frame did not scroll
}

}  // namespace
}  // namespace q19::textui
