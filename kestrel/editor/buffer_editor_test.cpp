// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/buffer_editor.h"

#include <gtest/gtest.h>

#include "kestrel/editor/editor_test_fixture.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

namespace keys = textui::keys;
using testing_support::EditorFixture;

const textui::Key F2 = keys::Function(2), F4 = keys::Function(4), F5 = keys::Function(5);

class BufferEditorTest : public EditorFixture {
 protected:
  void JumpTo(std::string_view address) {
    Press({F2});
    Type(address);
    Press({keys::kEnter});
  }
  bool Highlighted(int line) {
    return Screen().Cell(line + 2, 10).attr == Colours().LineAttr &&
           Screen().Cell(line + 2, 79).attr == Colours().LineAttr;
  }
  int HighlightedLines() {
    int count = 0;
    for (int line = 1; line <= kViewLines; ++line) count += Highlighted(line);
    return count;
  }
};

TEST_F(BufferEditorTest, EnteringAlwaysShowsAddressZeroOnLineOne) {
  CountingBytes();
  Open();
  Press(keys::kPgDn, 3);
  Press(keys::kDown, 5);
  Run();
  EXPECT_EQ(View().TopAddress, 3 * ViewBytes);
  session_.reset();  // the editor ends: its window closes

  RunBufferEditor(*ctx_);  // a whole run that also leaves at once
  Open();
  EXPECT_EQ(View().TopAddress, 0);
  EXPECT_EQ(View().CurrentLine, 1);
  EXPECT_EQ(LineText(1), "00000\xB3" "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\xB3" +
                             std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16));
  EXPECT_EQ(LineAddress(21), "00140");
  EXPECT_TRUE(Highlighted(1));
  EXPECT_EQ(HighlightedLines(), 1);
  EXPECT_EQ(Screen().Cell(3, 63).attr, Colours().DumpAttr);  // the bar keeps its attribute
  EXPECT_FALSE(Screen().CursorVisible());
}

TEST_F(BufferEditorTest, TheKeyStripAndTheDataWindow) {
  Open();
  const std::string strip = Screen().RowText(1);
  EXPECT_EQ(strip, " F2-Address F3-Fill F4-Edit(Tab-Change Mode) F5-Move F6-Print           Esc-Exit");
  EXPECT_EQ(Screen().Cell(1, 2).attr, Colours().KeyNameAttr);
  EXPECT_EQ(Screen().Cell(1, 29).attr, Colours().KeyNameAttr);
  EXPECT_EQ(Screen().Cell(1, 32).attr, Colours().KeyTextAttr);
  EXPECT_EQ(Screen().Cell(1, 80).attr, Colours().KeyTextAttr);
  EXPECT_NE(Screen().RowText(2).find(" Data buffer "), std::string::npos);
  EXPECT_EQ(Screen().Cell(2, 9).ch, 0xD5);
  EXPECT_EQ(Screen().Cell(24, 80).ch, 0xBE);
  EXPECT_EQ(Screen().Cell(2, 9).attr, 0x2F);
}

struct PageCase {
  const char* what;
  std::uint8_t chip;
  std::string_view jump;  // F2 first, when not empty
  textui::Key key;
  int times;
  int ups;  // then Up on line 1
  std::int32_t top;
  std::string_view line21;
};

TEST_F(BufferEditorTest, PagingAndScrollingStopAtTheEnds) {
  const PageCase cases[] = {
      {"PgDn stops at the last page", Chip271001, "1FE00", keys::kPgDn, 3, 0, 0x1FEB0, "1FFF0"},
      {"Down scrolls to the last line, aligned", Chip271001, "1FE00", keys::kDown, 60, 0, 0x1FEB0, "1FFF0"},
      {"Down scrolls to the last whole line, unaligned", Chip271001, "1FE05", keys::kDown, 60, 0, 0x1FEA5, "1FFE5"},
      {"PgUp from 150", Chip271001, "150", keys::kPgUp, 1, 0, 0, "00140"},
      {"PgUp from 151", Chip271001, "151", keys::kPgUp, 1, 0, 1, "00141"},
      {"Up on line 1 at address 1 does not scroll", Chip271001, "151", keys::kPgUp, 1, 3, 1, "00141"},
      {"End with a 2716", Chip2716, "", keys::kEnd, 1, 0, 0x6B0, "007F0"},
      {"End with a 271001", Chip271001, "", keys::kEnd, 1, 0, 0x1FEB0, "1FFF0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctx_->settings.ChipIndex = c.chip;
    Open();
    if (!c.jump.empty()) JumpTo(c.jump);
    Press(c.key, c.times);
    Press(keys::kUp, c.ups);
    Run();
    EXPECT_EQ(View().TopAddress, c.top);
    EXPECT_EQ(LineAddress(21), c.line21);
  }
}

TEST_F(BufferEditorTest, PagesKeepTheHighlightedLineAndTheBufferStaysReachable) {
  ctx_->settings.ChipIndex = Chip2716;
  Open();
  Press(keys::kDown, 4);
  Press({keys::kEnd});
  Run();
  EXPECT_EQ(View().CurrentLine, 5);
  EXPECT_EQ(LineAddress(1), "006B0");
  EXPECT_TRUE(Highlighted(5));
  EXPECT_EQ(HighlightedLines(), 1);
  Press({keys::kPgDn});
  Run();
  EXPECT_EQ(LineAddress(1), "00800");  // past the chip, still the buffer
}

struct JumpCase {
  std::string_view typed;
  std::int32_t top;
  std::string_view line2;
};

TEST_F(BufferEditorTest, AddressJumpShowsThePageFromTheAddressOnLineOne) {
  const JumpCase cases[] = {{"FFFFF", 0x1FEB0, "1FEC0"}, {"10005", 0x10005, "10015"}, {"0", 0, "00010"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    Press(keys::kDown, 7);
    JumpTo(c.typed);
    Run();
    EXPECT_EQ(View().TopAddress, c.top);
    EXPECT_EQ(View().CurrentLine, 1);
    EXPECT_TRUE(Highlighted(1));
    EXPECT_EQ(HighlightedLines(), 1);
    EXPECT_EQ(LineAddress(2), c.line2);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BufferEditorTest, AddressJumpThatDoesNotParseEndsTheEditor) {
  Open();
  const std::size_t windows = console_.Windows().size();
  JumpTo("XY");
  Press({keys::Character(' ')});  // closes the error box
  Run();
  EXPECT_EQ(messages_, std::vector<std::string>{"Error in address"});
  EXPECT_TRUE(EndedByItself());
  EXPECT_EQ(console_.Windows().size(), windows);  // the error box is gone; the session holds the data window
}

TEST_F(BufferEditorTest, EscInTheAddressFieldEndsTheEditor) {
  Open();
  Press({F2, keys::kEsc});
  Run();
  EXPECT_TRUE(EndedByItself());
  // Unlike a value that does not parse, Esc ends the editor without a message.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BufferEditorTest, HexDigitsWriteTheBufferAtOnce) {
  Open();
  Press({F4});
  Type("ab");
  Run();
  EXPECT_EQ(Buffer().GetBufferByte(0), 0xAB);
  EXPECT_EQ(Buffer().GetBufferByte(1), 0xFF);
  EXPECT_EQ(View().CursorColumn, 3);  // the high digit of byte 1
  EXPECT_EQ(View().CursorByte, 1);
  EXPECT_EQ(LineText(1).substr(6, 5), "AB FF");
  EXPECT_EQ(Screen().Cell(3, 64).ch, 0xAB);
}

TEST_F(BufferEditorTest, OnlyHexDigitsCountInHexMode) {
  Open();
  Press({F4});
  Type("g-Z 7");
  Press({F5, keys::Function(2)});  // function keys do nothing at the edit level
  Run();
  EXPECT_EQ(Buffer().GetBufferByte(0), 0x7F);
  EXPECT_EQ(View().CursorColumn, 1);
}

struct LastDigitCase {
  const char* what;
  int downs;    // before F4
  bool lastPage;  // End first
  std::int32_t top;
  int line;
  std::int32_t written;  // the address of byte 15 of the line typed on
};

TEST_F(BufferEditorTest, TheLowDigitOfByte15GoesOnToTheNextLine) {
  const LastDigitCase cases[] = {
      {"line 1 goes to line 2", 0, false, 0, 2, 0x0F},
      {"line 21 scrolls", 20, false, 0x10, 21, 0x14F},
      {"line 21 at the buffer's end stays", 20, true, 0x1FEB0, 21, 0x1FFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    if (c.lastPage) Press({keys::kEnd});
    Press(keys::kDown, c.downs);
    Press({F4, keys::kLeft, keys::kRight});  // wraps to byte 15, then its low digit
    Type("c");
    Run();
    EXPECT_EQ(Buffer().GetBufferByte(c.written), 0xFC);
    EXPECT_EQ(View().TopAddress, c.top);
    EXPECT_EQ(View().CurrentLine, c.line);
    EXPECT_EQ(View().CursorByte, 0);
    EXPECT_EQ(View().CursorColumn, 0);
    EXPECT_EQ(HighlightedLines(), 1);
  }
}

TEST_F(BufferEditorTest, TextModeStoresEveryCharacterButTabAndEsc) {
  Open();
  Press({F4, keys::kTab, keys::kEnter, keys::kBackspace, keys::kUp, keys::kDown, F5});
  Type("aZ");
  Press({keys::kTab});
  Run();
  EXPECT_EQ(Buffer().GetBufferByte(0x00), 0x0D);
  EXPECT_EQ(Buffer().GetBufferByte(0x01), 0x08);
  EXPECT_EQ(Buffer().GetBufferByte(0x02), 0xFF);  // Up on the top line, Down and F5 store nothing
  EXPECT_EQ(Buffer().GetBufferByte(0x12), 'a');   // as typed, not upper case
  EXPECT_EQ(Buffer().GetBufferByte(0x13), 'Z');
  EXPECT_EQ(Buffer().GetBufferByte(0x14), 0xFF);
  EXPECT_EQ(View().EditMode, EntryMode::Hex);  // the last Tab
  EXPECT_EQ(View().CursorColumn, 12);          // the high digit of byte 4
  EXPECT_EQ(LineText(1).substr(6, 8), "0D 08 FF");
  EXPECT_EQ(LineText(2).substr(12, 8), "61 5A FF");
}

TEST_F(BufferEditorTest, CursorRulesAtTheEditLevel) {
  struct Case {
    const char* what;
    std::initializer_list<textui::Key> keys;
    int column, byte, screenColumn;
  };
  const Case cases[] = {
      {"Left wraps to byte 15", {keys::kLeft}, 45, 15, 61},
      {"Right wraps to byte 0", {keys::kLeft, keys::kRight, keys::kRight}, 0, 0, 16},
      {"text Left wraps", {keys::kTab, keys::kLeft}, 15, 15, 79},
      {"End in text mode", {keys::kTab, keys::kEnd}, 15, 15, 79},
      {"End in hex mode", {keys::kRight, keys::kEnd}, 45, 15, 61},
      {"Home", {keys::kRight, keys::kRight, keys::kHome}, 0, 0, 16},
      {"Tab to text and back", {keys::kRight, keys::kRight, keys::kRight, keys::kTab, keys::kTab}, 3, 1, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    Press(keys::kDown, 2);
    Press({F4});
    Press(c.keys);
    Press({keys::kEsc});  // leaves the edit level; the hardware cursor keeps its place
    Run();
    EXPECT_EQ(View().CursorColumn, c.column);
    EXPECT_EQ(View().CursorByte, c.byte);
    EXPECT_EQ(View().CurrentLine, 3);
    EXPECT_EQ(Screen().CursorRow(), 5);
    EXPECT_EQ(Screen().CursorColumn(), c.screenColumn);
  }
}

TEST_F(BufferEditorTest, TheCursorByteAndTheCellsItLeft) {
  Open();
  Press({F4, keys::kRight, keys::kRight});
  RunWatched();
  const textui::Screen& shown = atScriptEnd_;
  EXPECT_EQ(shown.Cell(3, 19).attr, Colours().CursorAttr);  // byte 1, high digit
  EXPECT_EQ(shown.Cell(3, 20).attr, Colours().CursorAttr);
  EXPECT_EQ(shown.Cell(3, 65).attr, Colours().CursorAttr);
  EXPECT_EQ(shown.Cell(3, 16).attr, Colours().CursorOffAttr);  // byte 0, left behind
  EXPECT_EQ(shown.Cell(3, 64).attr, Colours().CursorOffAttr);
  EXPECT_EQ(shown.Cell(3, 21).attr, Colours().LineAttr);
  // Leaving the edit level takes the cursor off its byte and hides the hardware cursor,
  // which stood on the digit.
  EXPECT_EQ(Screen().CursorColumn(), 19);
  EXPECT_EQ(Screen().CursorRow(), 3);
  EXPECT_EQ(Screen().Cell(3, 19).attr, Colours().CursorOffAttr);
  EXPECT_FALSE(Screen().CursorVisible());
}

TEST_F(BufferEditorTest, TheTypedDigitShowsAtOnce) {
  Open();
  Press({F4, keys::kRight});
  Type("5");
  RunWatched();
  EXPECT_EQ(atScriptEnd_.Cell(3, 17).ch, '5');
  EXPECT_EQ(atScriptEnd_.Cell(3, 64).ch, 0xF5);
  EXPECT_EQ(atScriptEnd_.Cell(3, 19).attr, Colours().CursorAttr);  // byte 1 now
}

TEST_F(BufferEditorTest, EscapeLevels) {
  Open();
  Press({F4, keys::kDown});
  console_.ScriptedKeyboard().Push(keys::kEsc);
  console_.ScriptedKeyboard().Push(keys::kDown);
  Run();  // back at the view level, Down still works there; the script's end leaves
  EXPECT_EQ(View().CurrentLine, 3);
  EXPECT_TRUE(Highlighted(3));
  EXPECT_FALSE(Screen().CursorVisible());
  session_.reset();

  const textui::Screen before = Screen();
  const std::size_t windows = console_.Windows().size();
  Press({F4, keys::kEsc, keys::Character('q'), keys::kEsc, keys::Character('z')});
  RunBufferEditor(*ctx_);
  EXPECT_EQ(console_.ScriptedKeyboard().Pending(), 1u);  // the second Esc left; 'z' waits
  EXPECT_EQ(console_.Windows().size(), windows);
  for (int row = 2; row <= textui::kRows; ++row)
    for (int column = 1; column <= textui::kColumns; ++column)
      EXPECT_EQ(Screen().Cell(row, column), before.Cell(row, column)) << row << "," << column;
}

TEST_F(BufferEditorTest, OneLineScrollMovesTheRectangleAndDrawsOnlyTheNewLine) {
  CountingBytes();
  Open();
  Press(keys::kDown, 20);
  Run();
  const textui::Screen before = Screen();
  Screen().MarkClean();
  Press({keys::kDown});
  Run();
  ASSERT_EQ(View().TopAddress, 0x10);
  for (int row = 1; row <= textui::kRows; ++row) {
    for (int column = 1; column <= textui::kColumns; ++column) {
      const bool inside = row >= 3 && row <= 23 && column >= 10 && column <= 79;
      textui::Cell expected = before.Cell(row, column);
      if (inside && row < 23) {
        expected = before.Cell(row + 1, column);  // moved up one row
        if (row == 22 && column != 63) expected.attr = Colours().DumpAttr;  // the old highlight is off
      }
      if (!inside || row < 23) {
        EXPECT_EQ(Screen().Cell(row, column), expected) << row << "," << column;
      }
    }
    if (row < 3 || row > 23) {
      EXPECT_TRUE(Screen().Dirty(row).empty()) << row;
    } else {
      EXPECT_GE(Screen().Dirty(row).first, 10) << row;
      EXPECT_LE(Screen().Dirty(row).last, 79) << row;
    }
  }
  EXPECT_EQ(LineAddress(21), "00150");
  EXPECT_TRUE(Highlighted(21));
  EXPECT_EQ(HighlightedLines(), 1);
}

TEST_F(BufferEditorTest, MovingTheHighlightChangesAttributesOnly) {
  CountingBytes();
  Open();
  const textui::Screen before = Screen();
  Press({keys::kDown});
  Run();
  for (int row = 1; row <= textui::kRows; ++row)
    EXPECT_EQ(Screen().RowText(row), before.RowText(row)) << row;
  EXPECT_TRUE(Highlighted(2));
  EXPECT_FALSE(Highlighted(1));
}

class MonochromeEditorTest : public EditorFixture {
 protected:
  // False asks the fixture for a screen without colour.
  MonochromeEditorTest() : EditorFixture(false) {}
};

TEST_F(MonochromeEditorTest, UsesTheMonochromeAttributes) {
  Open();
  Press({F4});
  RunWatched();
  EXPECT_EQ(atScriptEnd_.Cell(1, 2).attr, 0x0F);   // key name
  EXPECT_EQ(atScriptEnd_.Cell(1, 4).attr, 0x07);   // key text
  EXPECT_EQ(atScriptEnd_.Cell(4, 10).attr, 0x07);  // dump
  EXPECT_EQ(atScriptEnd_.Cell(3, 10).attr, 0x70);  // current line
  EXPECT_EQ(atScriptEnd_.Cell(3, 16).attr, 0x7F);  // cursor
  EXPECT_EQ(Screen().Cell(3, 16).attr, 0x70);      // the cursor gone
}

}  // namespace
}  // namespace q19::kestrel
