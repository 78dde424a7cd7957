// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/line_editor.h"

#include <gtest/gtest.h>

namespace q19::textui {
namespace {

const LineEditSpec kSpec{.row = 8, .column = 22, .prompt = "Start (hex): ", .promptAttr = 0x70, .width = 6,
                         .textAttr = 0x74, .controlAttr = 0x74};

LineEditResult edit(std::initializer_list<Key> keys, std::string_view preset, HeadlessConsole* shown = nullptr) {
  HeadlessConsole local;
  HeadlessConsole& console = shown ? *shown : local;
  for (Key k : keys) console.scriptedKeyboard().push(k);
  return editLine(console, kSpec, preset);
}

TEST(LineEditor, EditingKeys) {
  using namespace keys;
  struct Case {
    const char* what;
    std::initializer_list<Key> keys;
    std::string_view preset;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Enter keeps the preset", {kEnter}, "0", "0"},
      {"the first printable key replaces the preset", {character('7'), character('f'), kEnter}, "0", "7f"},
      {"an editing key keeps the preset", {kEnd, character('1'), kEnter}, "20000", "200001"},
      {"backspace", {kBackspace, kBackspace, character('A'), kEnter}, "1234", "12A"},
      {"home and del", {kHome, kDel, kEnter}, "1234", "234"},
      {"left then insert", {kLeft, kLeft, character('x'), kEnter}, "1234", "12x34"},
      {"ins switches to overwrite", {kHome, kIns, character('9'), character('8'), kEnter}, "1234", "9834"},
      {"the field holds at most width characters", {character('1'), character('2'), character('3'), character('4'),
                                                     character('5'), character('6'), character('7'), kEnter},
       "0", "123456"},
      {"a long preset is cut to the width", {kEnter}, "123456789", "123456"},
      {"right stops at the text's end", {kHome, kRight, kRight, kRight, kRight, character('z'), kEnter}, "ab", "abz"},
      {"backspace at the end of a full field takes its last character",
       {kBackspace, kBackspace, character('9'), kEnter}, "123456", "12349"},
      {"backspace after filling the field", {character('1'), character('2'), character('3'), character('4'),
                                             character('5'), character('6'), character('7'), kBackspace, kEnter},
       "0", "12345"},
      {"end, then backspace, on a full field", {kHome, kEnd, kBackspace, kEnter}, "abcdef", "abcde"},
  };
  for (const Case& c : cases) {
    const LineEditResult r = edit(c.keys, c.preset);
    EXPECT_EQ(r.text, c.expected) << c.what;
    EXPECT_FALSE(r.escaped) << c.what;
  }
}

TEST(LineEditor, EscapeEndsAndIsReported) {
  HeadlessConsole console;
  const LineEditResult r = edit({keys::character('5'), keys::kEsc, keys::character('9')}, "0", &console);
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.text, "5");
  EXPECT_EQ(console.scriptedKeyboard().pending(), 1u);  // nothing read past Esc
}

TEST(LineEditor, DrawsPromptAndFieldInTheirColours) {
  HeadlessConsole console;
  console.screen().setCursorVisible(false);
  edit({keys::kEnter}, "1F", &console);
  const Screen& s = console.screen();
  EXPECT_EQ(s.rowText(8).substr(21, 19), "Start (hex): 1F    ");
  EXPECT_EQ(s.cell(8, 22).attr, 0x70);
  EXPECT_EQ(s.cell(8, 35), (Cell{'1', 0x74}));
  EXPECT_EQ(s.cell(8, 40), (Cell{' ', 0x74}));  // the field's last cell
  EXPECT_EQ(s.cell(8, 41), (Cell{' ', 0x07}));
  EXPECT_FALSE(s.cursorVisible());  // as it was before
}

TEST(LineEditor, TheCursorOfAFullFieldStaysOnItsLastCell) {
  HeadlessConsole console;
  edit({keys::kEnter}, "123456", &console);
  EXPECT_EQ(console.screen().rowText(8).substr(34, 7), "123456 ");  // the text whole, not scrolled
  EXPECT_EQ(console.screen().cursorColumn(), 40);
}

TEST(LineEditor, ALongerTextScrollsInsideTheField) {
  HeadlessConsole console;
  LineEditSpec spec = kSpec;
  spec.maxLength = 12;
  const std::string preset = "0123456789";
  console.scriptedKeyboard().push(keys::kEnter);
  EXPECT_EQ(editLine(console, spec, preset).text, preset);  // kept whole, not cut to the width
  // The cursor at the preset's end: the field shows its last characters.
  EXPECT_EQ(console.screen().rowText(8).substr(34, 6), "56789 ");
  EXPECT_EQ(console.screen().cursorColumn(), 40);

  for (Key k : {keys::kHome, keys::kEnter}) console.scriptedKeyboard().push(k);
  editLine(console, spec, preset);
  EXPECT_EQ(console.screen().rowText(8).substr(34, 6), "012345");

  for (Key k : {keys::character('a'), keys::character('b'), keys::character('c')}) console.scriptedKeyboard().push(k);
  for (int i = 0; i < 12; ++i) console.scriptedKeyboard().push(keys::character('x'));
  console.scriptedKeyboard().push(keys::kEnter);
  EXPECT_EQ(editLine(console, spec, preset).text, "abcxxxxxxxxx");  // at most maxLength
}

}  // namespace
}  // namespace q19::textui
