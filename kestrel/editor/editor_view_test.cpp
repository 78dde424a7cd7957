// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/editor_view.h"

#include <gtest/gtest.h>

namespace q19::kestrel {
namespace {

// Checks the view and cursor rules on plain EditorView values, with no screen or buffer involved.
// The cursor tests set a column and its matching byte, make a move and compare both fields, since
// the two must stay in step. The page tests start near the buffer's edges and compare the
// resulting top address. Where the highlighted line matters, it starts away from its default of 1,
// so an unwanted change or a missing reset shows up.
struct CursorCase {
  EntryMode mode;
  int column, byte;            // before
  int leftColumn, leftByte;    // after Left
  int rightColumn, rightByte;  // after Right
};

TEST(EditorCursor, LeftAndRightWrapInsideTheLine) {
  const CursorCase cases[] = {
      {EntryMode::Hex, 0, 0, 45, 15, 1, 0},     // first digit of the line wraps left to byte 15
      {EntryMode::Hex, 1, 0, 0, 0, 3, 1},       // low digit: left to its high digit
      {EntryMode::Hex, 3, 1, 0, 0, 4, 1},
      {EntryMode::Hex, 45, 15, 42, 14, 46, 15},
      {EntryMode::Hex, 46, 15, 45, 15, 0, 0},   // low digit of byte 15 wraps right to byte 0
      {EntryMode::Text, 0, 0, 15, 15, 1, 1},
      {EntryMode::Text, 7, 7, 6, 6, 8, 8},
      {EntryMode::Text, 15, 15, 14, 14, 0, 0},
  };
  for (const auto& c : cases) {
    EditorView left;
    left.EditMode = c.mode;
    left.CurrentLine = 7;
    left.CursorColumn = static_cast<std::uint8_t>(c.column);
    left.CursorByte = static_cast<std::uint8_t>(c.byte);
    // Copied before either move, so that Left and Right both start from the same state.
    EditorView right = left;
    CursorLeft(left);
    CursorRight(right);
    SCOPED_TRACE(testing::Message() << (c.mode == EntryMode::Hex ? "hex" : "text") << " column " << c.column);
    EXPECT_EQ(left.CursorColumn, c.leftColumn);
    EXPECT_EQ(left.CursorByte, c.leftByte);
    EXPECT_EQ(right.CursorColumn, c.rightColumn);
    EXPECT_EQ(right.CursorByte, c.rightByte);
    EXPECT_EQ(left.CurrentLine, 7);
    EXPECT_EQ(right.CurrentLine, 7);
  }
}

TEST(EditorCursor, TabKeepsTheByteAndEndFollowsTheMode) {
  EditorView view;
  // 22 is 3 * 7 + 1, which agrees with the byte set below; SwitchEntryMode reads the byte alone.
  view.CursorColumn = 22;  // low digit of byte 7
  view.CursorByte = 7;
  SwitchEntryMode(view);
  EXPECT_EQ(view.EditMode, EntryMode::Text);
  EXPECT_EQ(view.CursorColumn, 7);
  SwitchEntryMode(view);
  EXPECT_EQ(view.CursorColumn, 21);  // back on the high digit
  CursorToLineEnd(view);
  EXPECT_EQ(view.CursorColumn, 45);
  SwitchEntryMode(view);
  CursorToLineEnd(view);
  EXPECT_EQ(view.CursorColumn, 15);
  EXPECT_EQ(view.CursorByte, 15);
}

TEST(EditorCursor, DigitsReplaceTheHalfUnderTheCursor) {
  EditorView view;
  // A fresh view is in hex mode at column 0, so the digit replaces the high half.
  EXPECT_EQ(WithDigit(view, 0x5C, 0xA), 0xAC);
  view.CursorColumn = 1;
  EXPECT_EQ(WithDigit(view, 0x5C, 0xB), 0x5B);
}

struct PageCase {
  const char* key;
  std::int32_t before, after;
};

TEST(EditorView, PagesStayInsideTheBuffer) {
  // 0x150 is one page. The start at 0x151 shows that an odd alignment survives paging, and 0x1FE00
  // plus a page would be 0x1FF50, which is held back to 0x1FEB0.
  const PageCase cases[] = {
      {"PgUp", 0x150, 0}, {"PgUp", 0x151, 1},       {"PgUp", 0x10, 0},
      {"PgUp", 0x1000, 0x1000 - 0x150},             {"PgDn", 0, 0x150},
      {"PgDn", 0x1FE00, 0x1FEB0},                   {"PgDn", 0x1FEB0, 0x1FEB0},
      {"Home", 0x12345, 0},
  };
  for (const auto& c : cases) {
    EditorView view;
    view.TopAddress = c.before;
    view.CurrentLine = 9;
    // A std::string makes the comparisons below compare text; on const char* they would compare
    // pointers.
    const std::string key = c.key;
    if (key == "PgUp") PageUp(view);
    if (key == "PgDn") PageDown(view);
    if (key == "Home") HomeView(view);
    EXPECT_EQ(view.TopAddress, c.after) << key << " from " << std::hex << c.before;
    EXPECT_EQ(view.CurrentLine, 9) << key;
  }
}

TEST(EditorView, EndGoesToTheLastPageOfTheChip) {
  EditorView view;
  // 0x800 - 0x150 = 0x6B0, so the chip's last byte, 0x7FF, is the last one on the page.
  EndView(view, 0x800);  // 2716
  EXPECT_EQ(view.TopAddress, 0x6B0);
  EndView(view, 0x20000);  // 271001
  EXPECT_EQ(view.TopAddress, 0x1FEB0);
}

TEST(EditorView, JumpShowsTheLastPageForAnyAddressPastIt) {
  // 0x1FEB1 is the first address that no longer fits a whole page below it, 0x10005 must keep its
  // alignment, and -1 covers the lower bound.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0xFFFFF, 0x1FEB0}, {0x10005, 0x10005}, {0x1FEB1, 0x1FEB0}, {0, 0}, {-1, 0}};
  for (auto [address, top] : cases) {
    EditorView view;
    view.CurrentLine = 12;
    JumpToAddress(view, address);
    EXPECT_EQ(view.TopAddress, top) << std::hex << address;
    EXPECT_EQ(view.CurrentLine, 1);
  }
}

}  // namespace
}  // namespace q19::kestrel
