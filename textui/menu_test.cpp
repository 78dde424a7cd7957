// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/menu.h"

#include <gtest/gtest.h>

#include <string>

namespace q19::textui {
namespace {

constexpr MenuColours kTopColours{0x30, 0x34, 0x30, 0x1E, 0x34, 0x6F, 0x37, 0x08};
constexpr MenuColours kLowerColours{0x70, 0x2E, 0x70, 0x1E, 0x74, 0x6F, 0x78, 0x08};

// A main menu like the programmer's: digits and letters as hot keys, a chip submenu
// under item 5 and a read submenu under item 1.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : menu(console, {.column = 1, .row = 2, .header = " Main menu", .colours = kTopColours}) {
    Submenu& top = menu.Top();
    top.AddItem({"1. Read EPROM", 1, 1, 10, " Read contents of EPROM into memory"});
    Submenu& read = top.AddSubmenu({.column = 13, .row = 4, .colours = kLowerColours, .explode = true, .explodeDelayMs = 10});
    read.AddItem({"1. All contents", 1, 1, 11, " Read total EPROM data into buffer"});
    read.AddItem({"2. Partial", 2, 1, 12, " Read arbitrary part of EPROM into buffer"});
    top.AddItem({"2. Write data to EPROM", 2, 1, 20, " Programming EPROM"});
    top.AddItem({"5. Set EPROM type", 3, 1, 50, " Change chip type"});
    Submenu& chips = top.AddSubmenu({.column = 13, .row = 5, .colours = kLowerColours});
    for (int i = 1; i <= 9; ++i) {
      const std::string name = std::to_string(i) + ". chip";  // the menu keeps its own copy
      chips.AddItem({name, i, 1, static_cast<std::uint32_t>(50 + i), " chip help"});
    }
    top.AddItem({"A. Options", 4, 1, 100, " "});
    top.AddItem({"B. Set protection", 5, 1, 110, " Make 8751 EPROM unreadable"});
    top.AddItem({"C. Quit", 6, 1, 200, " Terminate program and return to DOS"});
  }

  void Press(std::initializer_list<Key> keys) {
    for (Key k : keys) console.ScriptedKeyboard().Push(k);
  }

  HeadlessConsole console;
  Menu menu;
};

TEST_F(MenuTest, HotKeysWalkTheTree) {
  Press({keys::Character('5'), keys::Character('8')});
  MenuChoice choice = menu.Choose();
  EXPECT_EQ(choice.key, 58u);
  EXPECT_EQ(choice.endKey, keys::kEnter);
  // The submenu stays open until the menu goes back to its top level.
  EXPECT_EQ(console.Windows().size(), 2u);
  menu.ResetToTop();
  EXPECT_EQ(console.Windows().size(), 1u);
  Press({keys::Character('c')});  // letters in either case
  EXPECT_EQ(menu.Choose().key, 200u);
}

TEST_F(MenuTest, ArrowsEnterAndEscape) {
  Press({keys::kDown, keys::kDown, keys::kEnter, keys::kUp, keys::kEnter});  // 5., then 9. (wrapped)
  EXPECT_EQ(menu.Choose().key, 59u);
  menu.ResetToTop();
  Press({keys::kEnter, keys::kEsc, keys::kEsc});  // 5. opens; Esc closes it; Esc ends
  MenuChoice choice = menu.Choose();
  EXPECT_EQ(choice.endKey, keys::kEsc);
  EXPECT_EQ(choice.key, 50u);
  EXPECT_EQ(console.Windows().size(), 1u);
}

TEST_F(MenuTest, ADisabledItemCannotBeChosen) {
  ASSERT_TRUE(menu.SetEnabled(110, false));
  EXPECT_FALSE(menu.IsEnabled(110));
  // Its hot key does nothing, and the highlight steps over it: from A to C.
  Press({keys::Character('B'), keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(menu.Choose().key, 200u);
  // Drawn in the disabled slot's colour: item 5 on row 2 + 5.
  EXPECT_EQ(console.Screen().Cell(7, 3).attr, 0x37);
  EXPECT_EQ(console.Screen().Cell(7, 3).ch, 'B');
  menu.SetEnabled(110, true);
  Press({keys::Character('b')});
  EXPECT_EQ(menu.Choose().key, 110u);
}

TEST_F(MenuTest, DrawsItemsHotKeysHighlightAndHelpRow) {
  Press({keys::kDown, keys::kDown, keys::kDown, keys::kEsc});  // highlight on "A. Options"
  menu.Choose();
  const Screen& s = console.Screen();
  EXPECT_EQ(s.Cell(2, 1), (Cell{0xC9, 0x30}));
  EXPECT_EQ(s.Cell(3, 1), (Cell{0xBA, 0x30}));
  EXPECT_EQ(s.RowText(3).substr(1, 15), " 1. Read EPROM ");
  EXPECT_EQ(s.Cell(3, 3), (Cell{'1', 0x34}));  // hot key
  EXPECT_EQ(s.Cell(3, 4), (Cell{'.', 0x30}));
  EXPECT_EQ(s.Cell(6, 3), (Cell{'A', 0x1E}));  // highlighted, whole line
  EXPECT_EQ(s.Cell(6, 2).attr, 0x1E);
  // The help row shows the single blank of "A. Options", in the help colour.
  EXPECT_EQ(s.RowText(1), std::string(80, ' '));
  EXPECT_EQ(s.Cell(1, 40).attr, 0x6F);
  EXPECT_EQ(s.Cell(8, 26), (Cell{0xBA, 0x30}));
  EXPECT_EQ(s.Cell(8, 27).attr, 0x08);  // shadow right of the frame
}

TEST_F(MenuTest, MouseClicksChooseAndOpen) {
  // Item 3 of the top level ("5. Set EPROM type") is on row 5; its submenu's item 2 on row 7.
  Press({keys::MouseClick(5, 4), keys::MouseClick(7, 16)});
  EXPECT_EQ(menu.Choose().key, 52u);
  // A click on the top level closes the submenu and acts there.
  Press({keys::MouseClick(4, 5)});
  EXPECT_EQ(menu.Choose().key, 20u);
  EXPECT_EQ(console.Windows().size(), 1u);
}

TEST_F(MenuTest, OutsideAMenuAClickIsNoKey) {
  // A command polling between bytes, or waiting in a box, sees the keys but not the click.
  Press({keys::MouseClick(5, 4), keys::Character('x')});
  Keyboard& keyboard = console.Keyboard();
  ASSERT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), keys::Character('x'));
  EXPECT_FALSE(keyboard.KeyPressed());
  // While the menu chooses, clicks are keys again.
  Press({keys::MouseClick(5, 4), keys::MouseClick(7, 16)});
  EXPECT_EQ(menu.Choose().key, 52u);
  EXPECT_FALSE(keyboard.MouseWanted());
}

TEST_F(MenuTest, AnItemChosenByHotKeyOrClickShowsItsOwnHelp) {
  const auto help = [&] { return console.Screen().RowText(1).substr(0, 20); };
  Press({keys::Character('2')});  // from "1. Read EPROM"
  EXPECT_EQ(menu.Choose().key, 20u);
  EXPECT_EQ(help(), " Programming EPROM  ");
  Press({keys::MouseClick(8, 5)});  // "C. Quit"
  EXPECT_EQ(menu.Choose().key, 200u);
  EXPECT_EQ(help(), " Terminate program a");
  menu.ResetToTop();
  Press({keys::Character('1'), keys::Character('2')});  // into a submenu, then its second item
  EXPECT_EQ(menu.Choose().key, 12u);
  EXPECT_EQ(help(), " Read arbitrary part");
}

TEST_F(MenuTest, EraseGivesBackTheScreen) {
  Screen& s = console.Screen();
  s.Fill(1, 1, kRows * kColumns, 0xB1, 0x13);
  const Screen before = s;
  Press({keys::Character('1'), keys::kEsc, keys::kEsc});
  menu.Choose();
  menu.Erase();
  EXPECT_EQ(s.DumpText(), before.DumpText());
  EXPECT_EQ(s.DumpAttrs(), before.DumpAttrs());
  EXPECT_FALSE(menu.Shown());
}

// The options menu's shape: four items with keys 0..3, each with an On/Off submenu at the
// same place giving 100 + 2i and 101 + 2i.
TEST(Menu, OnOffSubmenusGiveTheirKeys) {
  HeadlessConsole console;
  Menu menu(console, {.column = 15, .row = 13});
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string text = std::to_string(i + 1) + ". Option " + std::to_string(i) + "           Off";
    menu.Top().AddItem({text, static_cast<int>(i) + 1, 1, i, " "});
    Submenu& sub = menu.Top().AddSubmenu({.column = 43, .row = 14});
    sub.AddItem({"1. On", 1, 1, 100 + 2 * i, ""});
    sub.AddItem({"2. Off", 2, 1, 101 + 2 * i, ""});
  }
  console.ScriptedKeyboard().Push(keys::Character('3'));
  console.ScriptedKeyboard().Push(keys::Character('2'));
  EXPECT_EQ(menu.Choose().key, 105u);
  EXPECT_EQ(console.Windows().size(), 2u);
  menu.Erase();
  EXPECT_EQ(console.Windows().size(), 0u);
}

TEST(Menu, ReportsATopLevelThatDoesNotFit) {
  HeadlessConsole console;
  Menu menu(console, {.column = 75, .row = 2});
  menu.Top().AddItem({"1. Far too wide", 1, 1, 1, ""});
  EXPECT_TRUE(menu.Choose().failed);
}

}  // namespace
}  // namespace q19::textui
