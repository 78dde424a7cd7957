// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/line_editor.h"

#include <gtest/gtest.h>

namespace q19::textui {
namespace {

// Runs the line editor on a headless console with scripted keys, then checks the returned text,
// the cells drawn and the keys left unread. The tests share one field: the 13-character prompt
// starts at column 22, so the six field cells are columns 35 to 40, the source of the column
// numbers below.
const LineEditSpec kSpec{.row = 8, .column = 22, .prompt = "Start (hex): ", .promptAttr = 0x70, .width = 6,
                         .textAttr = 0x74, .controlAttr = 0x74};

// Pass `shown` to look at the screen or the leftover keys afterwards; without it the console is
// gone on return. A script lacking Enter still ends, because the dry keyboard gives Esc, but
// `escaped` is then true.
LineEditResult Edit(std::initializer_list<Key> keys, std::string_view preset, HeadlessConsole* shown = nullptr) {
  HeadlessConsole local;
  HeadlessConsole& console = shown ? *shown : local;
  for (Key k : keys) console.ScriptedKeyboard().Push(k);
  return EditLine(console, kSpec, preset);
}

TEST(LineEditor, EditingKeys) {
  using namespace keys;
  struct Case {
    const char* what;
    std::initializer_list<Key> keys;
    std::string_view preset;
    std::string_view expected;
  };
  // The cursor starts at the preset's end: two Lefts on "1234" take it from 4 to 2, so x gives
  // "12x34". The overwrite case needs Home first, since typing at the end appends in either mode.
  const Case cases[] = {
      {"Enter keeps the preset", {kEnter}, "0", "0"},
      {"the first printable key replaces the preset", {Character('7'), Character('f'), kEnter}, "0", "7f"},
      {"an editing key keeps the preset", {kEnd, Character('1'), kEnter}, "20000", "200001"},
      {"backspace", {kBackspace, kBackspace, Character('A'), kEnter}, "1234", "12A"},
      {"home and del", {kHome, kDel, kEnter}, "1234", "234"},
      {"left then insert", {kLeft, kLeft, Character('x'), kEnter}, "1234", "12x34"},
      {"ins switches to overwrite", {kHome, kIns, Character('9'), Character('8'), kEnter}, "1234", "9834"},
      {"the field holds at most width characters", {Character('1'), Character('2'), Character('3'), Character('4'),
                                                     Character('5'), Character('6'), Character('7'), kEnter},
       "0", "123456"},
      {"a long preset is cut to the width", {kEnter}, "123456789", "123456"},
      {"right stops at the text's end", {kHome, kRight, kRight, kRight, kRight, Character('z'), kEnter}, "ab", "abz"},
      {"backspace at the end of a full field takes its last character",
       {kBackspace, kBackspace, Character('9'), kEnter}, "123456", "12349"},
      {"backspace after filling the field", {Character('1'), Character('2'), Character('3'), Character('4'),
                                             Character('5'), Character('6'), Character('7'), kBackspace, kEnter},
       "0", "12345"},
      {"end, then backspace, on a full field", {kHome, kEnd, kBackspace, kEnter}, "abcdef", "abcde"},
  };
  for (const Case& c : cases) {
    const LineEditResult r = Edit(c.keys, c.preset);
    EXPECT_EQ(r.text, c.expected) << c.what;
    EXPECT_FALSE(r.escaped) << c.what;
  }
}

TEST(LineEditor, EscapeEndsAndIsReported) {
  HeadlessConsole console;
  const LineEditResult r = Edit({keys::Character('5'), keys::kEsc, keys::Character('9')}, "0", &console);
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.text, "5");
  EXPECT_EQ(console.ScriptedKeyboard().Pending(), 1u);  // nothing read past Esc
}

TEST(LineEditor, DrawsPromptAndFieldInTheirColours) {
  HeadlessConsole console;
  // Hidden beforehand because the editor shows the cursor while it runs; only a restored state can
  // pass the last check.
  console.Screen().SetCursorVisible(false);
  Edit({keys::kEnter}, "1F", &console);
  const Screen& s = console.Screen();
  EXPECT_EQ(s.RowText(8).substr(21, 19), "Start (hex): 1F    ");
  EXPECT_EQ(s.Cell(8, 22).attr, 0x70);
  EXPECT_EQ(s.Cell(8, 35), (Cell{'1', 0x74}));
  EXPECT_EQ(s.Cell(8, 40), (Cell{' ', 0x74}));  // the field's last cell
  EXPECT_EQ(s.Cell(8, 41), (Cell{' ', 0x07}));
  EXPECT_FALSE(s.CursorVisible());  // as it was before
}

TEST(LineEditor, TheCursorOfAFullFieldStaysOnItsLastCell) {
  HeadlessConsole console;
  Edit({keys::kEnter}, "123456", &console);
  EXPECT_EQ(console.Screen().RowText(8).substr(34, 7), "123456 ");  // the text whole, not scrolled
  // The cursor index is 6, one past the text, but drawing clamps it to 5, giving column 35 + 5 =
  // 40.
  EXPECT_EQ(console.Screen().CursorColumn(), 40);
}

TEST(LineEditor, ALongerTextScrollsInsideTheField) {
  HeadlessConsole console;
  LineEditSpec spec = kSpec;
  spec.maxLength = 12;
  const std::string preset = "0123456789";
  console.ScriptedKeyboard().Push(keys::kEnter);
  EXPECT_EQ(EditLine(console, spec, preset).text, preset);  // kept whole, not cut to the width
  // The cursor at the preset's end: the field shows its last characters.
  EXPECT_EQ(console.Screen().RowText(8).substr(34, 6), "56789 ");
  EXPECT_EQ(console.Screen().CursorColumn(), 40);

  // Home moves the cursor before the first shown character, 5, which pulls the view back to 0.
  for (Key k : {keys::kHome, keys::kEnter}) console.ScriptedKeyboard().Push(k);
  EditLine(console, spec, preset);
  EXPECT_EQ(console.Screen().RowText(8).substr(34, 6), "012345");

  for (Key k : {keys::Character('a'), keys::Character('b'), keys::Character('c')}) console.ScriptedKeyboard().Push(k);
  // The a replaces the preset, so 15 keys meet a limit of 12 and the last three x are refused.
  for (int i = 0; i < 12; ++i) console.ScriptedKeyboard().Push(keys::Character('x'));
  console.ScriptedKeyboard().Push(keys::kEnter);
  EXPECT_EQ(EditLine(console, spec, preset).text, "abcxxxxxxxxx");  // at most maxLength
}

}  // namespace
}  // namespace q19::textui
