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
    Submenu& top = menu.top();
    top.addItem({"1. Read EPROM", 1, 1, 10, " Read contents of EPROM into memory"});
    Submenu& read = top.addSubmenu({.column = 13, .row = 4, .colours = kLowerColours, .explode = true, .explodeDelayMs = 10});
    read.addItem({"1. All contents", 1, 1, 11, " Read total EPROM data into buffer"});
    read.addItem({"2. Partial", 2, 1, 12, " Read arbitrary part of EPROM into buffer"});
    top.addItem({"2. Write data to EPROM", 2, 1, 20, " Programming EPROM"});
    top.addItem({"5. Set EPROM type", 3, 1, 50, " Change chip type"});
    Submenu& chips = top.addSubmenu({.column = 13, .row = 5, .colours = kLowerColours});
    for (int i = 1; i <= 9; ++i) {
      const std::string name = std::to_string(i) + ". chip";  // the menu keeps its own copy
      chips.addItem({name, i, 1, static_cast<std::uint32_t>(50 + i), " chip help"});
    }
    top.addItem({"A. Options", 4, 1, 100, " "});
    top.addItem({"B. Set protection", 5, 1, 110, " Make 8751 EPROM unreadable"});
    top.addItem({"C. Quit", 6, 1, 200, " Terminate program and return to DOS"});
  }

  void press(std::initializer_list<Key> keys) {
    for (Key k : keys) console.scriptedKeyboard().push(k);
  }

  HeadlessConsole console;
  Menu menu;
};

TEST_F(MenuTest, HotKeysWalkTheTree) {
  press({keys::character('5'), keys::character('8')});
  MenuChoice choice = menu.choose();
  EXPECT_EQ(choice.key, 58u);
  EXPECT_EQ(choice.endKey, keys::kEnter);
  // The submenu stays open until the menu goes back to its top level.
  EXPECT_EQ(console.windows().size(), 2u);
  menu.resetToTop();
  EXPECT_EQ(console.windows().size(), 1u);
  press({keys::character('c')});  // letters in either case
  EXPECT_EQ(menu.choose().key, 200u);
}

TEST_F(MenuTest, ArrowsEnterAndEscape) {
  press({keys::kDown, keys::kDown, keys::kEnter, keys::kUp, keys::kEnter});  // 5., then 9. (wrapped)
  EXPECT_EQ(menu.choose().key, 59u);
  menu.resetToTop();
  press({keys::kEnter, keys::kEsc, keys::kEsc});  // 5. opens; Esc closes it; Esc ends
  MenuChoice choice = menu.choose();
  EXPECT_EQ(choice.endKey, keys::kEsc);
  EXPECT_EQ(choice.key, 50u);
  EXPECT_EQ(console.windows().size(), 1u);
}

TEST_F(MenuTest, ADisabledItemCannotBeChosen) {
  ASSERT_TRUE(menu.setEnabled(110, false));
  EXPECT_FALSE(menu.isEnabled(110));
  // Its hot key does nothing, and the highlight steps over it: from A to C.
  press({keys::character('B'), keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(menu.choose().key, 200u);
  // Drawn in the disabled slot's colour: item 5 on row 2 + 5.
  EXPECT_EQ(console.screen().cell(7, 3).attr, 0x37);
  EXPECT_EQ(console.screen().cell(7, 3).ch, 'B');
  menu.setEnabled(110, true);
  press({keys::character('b')});
  EXPECT_EQ(menu.choose().key, 110u);
}

TEST_F(MenuTest, DrawsItemsHotKeysHighlightAndHelpRow) {
  press({keys::kDown, keys::kDown, keys::kDown, keys::kEsc});  // highlight on "A. Options"
  menu.choose();
  const Screen& s = console.screen();
  EXPECT_EQ(s.cell(2, 1), (Cell{0xC9, 0x30}));
  EXPECT_EQ(s.cell(3, 1), (Cell{0xBA, 0x30}));
  EXPECT_EQ(s.rowText(3).substr(1, 15), " 1. Read EPROM ");
  EXPECT_EQ(s.cell(3, 3), (Cell{'1', 0x34}));  // hot key
  EXPECT_EQ(s.cell(3, 4), (Cell{'.', 0x30}));
  EXPECT_EQ(s.cell(6, 3), (Cell{'A', 0x1E}));  // highlighted, whole line
  EXPECT_EQ(s.cell(6, 2).attr, 0x1E);
  // The help row shows the single blank of "A. Options", in the help colour.
  EXPECT_EQ(s.rowText(1), std::string(80, ' '));
  EXPECT_EQ(s.cell(1, 40).attr, 0x6F);
  EXPECT_EQ(s.cell(8, 26), (Cell{0xBA, 0x30}));
  EXPECT_EQ(s.cell(8, 27).attr, 0x08);  // shadow right of the frame
}

TEST_F(MenuTest, MouseClicksChooseAndOpen) {
  // Item 3 of the top level ("5. Set EPROM type") is on row 5; its submenu's item 2 on row 7.
  press({keys::mouseClick(5, 4), keys::mouseClick(7, 16)});
  EXPECT_EQ(menu.choose().key, 52u);
  // A click on the top level closes the submenu and acts there.
  press({keys::mouseClick(4, 5)});
  EXPECT_EQ(menu.choose().key, 20u);
  EXPECT_EQ(console.windows().size(), 1u);
}

TEST_F(MenuTest, OutsideAMenuAClickIsNoKey) {
  // A command polling between bytes, or waiting in a box, sees the keys but not the click.
  press({keys::mouseClick(5, 4), keys::character('x')});
  Keyboard& keyboard = console.keyboard();
  ASSERT_TRUE(keyboard.keyPressed());
  EXPECT_EQ(keyboard.readKey(), keys::character('x'));
  EXPECT_FALSE(keyboard.keyPressed());
  // While the menu chooses, clicks are keys again.
  press({keys::mouseClick(5, 4), keys::mouseClick(7, 16)});
  EXPECT_EQ(menu.choose().key, 52u);
  EXPECT_FALSE(keyboard.mouseWanted());
}

TEST_F(MenuTest, AnItemChosenByHotKeyOrClickShowsItsOwnHelp) {
  const auto help = [&] { return console.screen().rowText(1).substr(0, 20); };
  press({keys::character('2')});  // from "1. Read EPROM"
  EXPECT_EQ(menu.choose().key, 20u);
  EXPECT_EQ(help(), " Programming EPROM  ");
  press({keys::mouseClick(8, 5)});  // "C. Quit"
  EXPECT_EQ(menu.choose().key, 200u);
  EXPECT_EQ(help(), " Terminate program a");
  menu.resetToTop();
  press({keys::character('1'), keys::character('2')});  // into a submenu, then its second item
  EXPECT_EQ(menu.choose().key, 12u);
  EXPECT_EQ(help(), " Read arbitrary part");
}

TEST_F(MenuTest, EraseGivesBackTheScreen) {
  Screen& s = console.screen();
  s.fill(1, 1, kRows * kColumns, 0xB1, 0x13);
  const Screen before = s;
  press({keys::character('1'), keys::kEsc, keys::kEsc});
  menu.choose();
  menu.erase();
  EXPECT_EQ(s.dumpText(), before.dumpText());
  EXPECT_EQ(s.dumpAttrs(), before.dumpAttrs());
  EXPECT_FALSE(menu.shown());
}

// The options menu's shape: four items with keys 0..3, each with an On/Off submenu at the
// same place giving 100 + 2i and 101 + 2i.
TEST(Menu, OnOffSubmenusGiveTheirKeys) {
  HeadlessConsole console;
  Menu menu(console, {.column = 15, .row = 13});
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string text = std::to_string(i + 1) + ". Option " + std::to_string(i) + "           Off";
    menu.top().addItem({text, static_cast<int>(i) + 1, 1, i, " "});
    Submenu& sub = menu.top().addSubmenu({.column = 43, .row = 14});
    sub.addItem({"1. On", 1, 1, 100 + 2 * i, ""});
    sub.addItem({"2. Off", 2, 1, 101 + 2 * i, ""});
  }
  console.scriptedKeyboard().push(keys::character('3'));
  console.scriptedKeyboard().push(keys::character('2'));
  EXPECT_EQ(menu.choose().key, 105u);
  EXPECT_EQ(console.windows().size(), 2u);
  menu.erase();
  EXPECT_EQ(console.windows().size(), 0u);
}

TEST(Menu, ReportsATopLevelThatDoesNotFit) {
  HeadlessConsole console;
  Menu menu(console, {.column = 75, .row = 2});
  menu.top().addItem({"1. Far too wide", 1, 1, 1, ""});
  EXPECT_TRUE(menu.choose().failed);
}

}  // namespace
}  // namespace q19::textui
