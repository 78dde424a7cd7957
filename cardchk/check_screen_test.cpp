// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/check_screen.h"

#include <gtest/gtest.h>

#include "textui/console.h"

namespace q19::cardchk {
namespace {

using charset::operator""_cp;

// Window-relative cells of the check window, as the screen holds them.
struct CheckScreen : testing::Test {
  // Declared before the window, whose initialiser already draws on this console; members are
  // initialised in the order of declaration.
  textui::HeadlessConsole console;
  textui::Window* window = DrawCheckScreen(console.Windows(), kEnglishTexts);

  // The window's frame starts at screen column 10, row 5, and counts as row 0, column 0, so window
  // cell (1, 1) is screen row 6, column 11.
  textui::Cell At(int row, int column) { return console.Screen().Cell(row + 5, column + 10); }
  std::string Text(int row, int column, std::size_t length) {
    // The row's text is indexed from 0 while screen columns count from 1, hence 9 here and 10 in
    // At.
    return console.Screen().RowText(row + 5).substr(static_cast<std::size_t>(column + 9), length);
  }
};

TEST_F(CheckScreen, DrawsTheSocketWhereThePinsAre) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Outer(), (textui::Rect{10, 5, 70, 23}));
  std::string top("┌"_cp), bottom("└"_cp);
  // With the corner and the last group this makes 1 + 45 + 3 = 49 characters, columns 5 to 53.
  for (int i = 0; i < 15; ++i) top += "──┬"_cp, bottom += "──┴"_cp;
  top += "──┐"_cp, bottom += "──┘"_cp;
  const std::string side("│"_cp);
  struct Case { int row, column; std::string expected; };
  // Rows 3 and 6 reuse the edges without their corners: substr(1, 47) drops both ends and the tees
  // take their place.
  const Case cases[] = {
      {1, 5, top},
      {2, 5, std::string("│32│31│30│29│28│27│26│25│24│23│22│21│20│19│18│17╞════№"_cp)},
      {3, 5, std::string("├"_cp) + bottom.substr(1, 47) + std::string("┤"_cp)},
      {4, 5, side + std::string(47, ' ') + side},
      {5, 5, std::string("│ All measures are relative to pin 16           │"_cp)},
      {6, 5, std::string("├"_cp) + top.substr(1, 47) + std::string("┤"_cp)},
      {7, 5, std::string("│ 1│ 2│ 3│ 4│ 5│ 6│ 7│ 8│ 9│10│11│12│13│14│15│16│"_cp)},
      {8, 5, bottom},
      {9, 5, std::string(" °     °     °                                 ┴ GND"_cp)},
      {10, 5, "Description:"},
      {11, 8, std::string(" X - logical 0 (0 Ў +0.8v);"_cp)},
      {17, 8, std::string(" X - Vpp 25v      (24v Ў 26v)."_cp)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.row, c.column, c.expected.size()), c.expected) << "row " << c.row;
  EXPECT_EQ(At(2, 58).ch, 252);
}

TEST_F(CheckScreen, ColoursEachPartAsDrawn) {
  struct Case { int row, column; std::uint8_t attr; };
  // Many cells come in pairs on either side of a border. The English note is 36 characters from
  // column 6, so column 41 has its colour and 42 the socket's; the lever ends at 58.
  const Case cases[] = {
      {1, 5, 0x2F}, {2, 6, 0x2F}, {2, 53, 0x2F}, {2, 54, 0x7F}, {2, 58, 0x7F}, {2, 59, 0x70},
      {4, 30, 0x2F}, {5, 6, 0x2E}, {5, 41, 0x2E}, {5, 42, 0x2F}, {8, 53, 0x2F}, {9, 6, 0x74},
      {9, 7, 0x70}, {9, 52, 0x70}, {10, 5, 0x70}, {11, 8, 0x2F}, {12, 9, 0x1E}, {13, 8, 0x3F},
      {14, 8, 0x39}, {15, 8, 0x4F}, {16, 8, 0x49}, {17, 9, 0x4A}, {17, 10, 0x70},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(c.row, c.column).attr, c.attr) << "row " << c.row << " column " << c.column;
}

TEST_F(CheckScreen, RussianNoteFillsTheSocketBody) {
  textui::HeadlessConsole ru;
  DrawCheckScreen(ru.Windows(), kRussianTexts);
  // Screen row 10 is window row 5, and index 15 is window column 6; 47 characters fill the body
  // exactly.
  const std::string row = ru.Screen().RowText(10).substr(15, 47);
  EXPECT_EQ(row, kRussianTexts.note);
  EXPECT_EQ(ru.Screen().Cell(10, 16).attr, 0x2E);
  EXPECT_EQ(ru.Screen().Cell(10, 63).ch, 0xB3);  // the body's right side is untouched
}

TEST_F(CheckScreen, MarkPinRecoloursOnlyThePinsColumnOfThreeRows) {
  struct Case { int pin, row, column; };
  // The four corner pins and one from the middle of the top row, covering both branches of
  // PinNumberCell at their ends.
  const Case cases[] = {{1, 7, 6}, {16, 7, 51}, {17, 2, 51}, {32, 2, 6}, {24, 2, 30}};
  for (const Case& c : cases) {
    const auto before = console.Screen().DumpText();
    MarkPin(*window, c.pin, PinLevel::LevelVpp21);
    EXPECT_EQ(console.Screen().DumpText(), before) << "characters stay, pin " << c.pin;
    for (int row = c.row - 1; row <= c.row + 1; ++row) {
      EXPECT_EQ(At(row, c.column).attr, 0x49) << "pin " << c.pin << " row " << row;
      EXPECT_EQ(At(row, c.column + 1).attr, 0x49) << "pin " << c.pin << " row " << row;
      // The columns just left and right of the number hold the ticks, which must keep the socket's
      // colour.
      EXPECT_EQ(At(row, c.column - 1).attr, 0x2F) << "pin " << c.pin << " row " << row;
      EXPECT_EQ(At(row, c.column + 2).attr, 0x2F) << "pin " << c.pin << " row " << row;
    }
    // Puts the pin back to the colour it was drawn in, so that each case starts from the same
    // picture.
    MarkPin(*window, c.pin, PinLevel::LevelLow);
  }
}

}  // namespace
}  // namespace q19::cardchk
