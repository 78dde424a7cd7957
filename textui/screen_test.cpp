// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/screen.h"

#include <gtest/gtest.h>

namespace q19::textui {
namespace {

TEST(Screen, WritesRunOnIntoTheNextRowAndStopAtTheEnd) {
  Screen s;
  // Only 'a' and 'b' fit in columns 79 and 80, so 'c' wraps to column 1 of row 2.
  s.Write(1, 79, "abc", 0x1E);
  EXPECT_EQ(s.Cell(1, 80), (Cell{'b', 0x1E}));
  EXPECT_EQ(s.Cell(2, 1), (Cell{'c', 0x1E}));
  // Two of the ten cells are left on the last row; the other eight are dropped.
  s.Fill(25, 79, 10, 0xB1, 0x13);
  EXPECT_EQ(s.Cell(25, 80), (Cell{0xB1, 0x13}));
  EXPECT_EQ(s.Cell(25, 78), (Cell{' ', 0x07}));
}

TEST(Screen, ScrollMovesOnlyTheRectangle) {
  Screen s;
  for (int row = 1; row <= 5; ++row) s.Fill(row, 1, 80, static_cast<std::uint8_t>('0' + row), 0x07);
  // Columns 10 to 20 of rows 2 to 4: row 2 takes the '3' cells, row 3 the '4' cells, and the freed
  // row 4 gets attribute 0x70.
  s.ScrollUp({10, 2, 20, 4}, 0x70);
  EXPECT_EQ(s.Cell(2, 10).ch, '3');
  EXPECT_EQ(s.Cell(3, 20).ch, '4');
  EXPECT_EQ(s.Cell(4, 15), (Cell{' ', 0x70}));
  EXPECT_EQ(s.Cell(2, 9).ch, '2');
  EXPECT_EQ(s.Cell(5, 10).ch, '5');
  s.ScrollDown({10, 2, 20, 4}, 0x07);
  EXPECT_EQ(s.Cell(3, 10).ch, '3');
  EXPECT_EQ(s.Cell(2, 10).ch, ' ');
}

TEST(Screen, TracksChangedSpansPerRow) {
  Screen s;
  // Spans are counted from here on.
  s.MarkClean();
  s.Write(3, 10, "xy", 0x07);
  s.Write(3, 40, " ", 0x07);  // unchanged cell: not dirty
  EXPECT_EQ(s.Dirty(3).first, 10);
  EXPECT_EQ(s.Dirty(3).last, 11);
  EXPECT_TRUE(s.Dirty(4).empty());
}

}  // namespace
}  // namespace q19::textui
