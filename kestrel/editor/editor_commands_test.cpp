// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "kestrel/editor/editor_test_fixture.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

namespace keys = textui::keys;
using testing_support::EditorFixture;

const textui::Key F3 = keys::Function(3), F5 = keys::Function(5), F6 = keys::Function(6);

class EditorCommandsTest : public EditorFixture {
 protected:
  // Answers the prompts of a command: an empty answer keeps the preset.
  void Command(textui::Key key, std::initializer_list<std::string_view> answers) {
    Press({key});
    for (std::string_view answer : answers) {
      Type(answer);
      Press({keys::kEnter});
    }
  }
  std::vector<std::uint8_t> Bytes(std::int32_t from, std::int32_t count) {
    std::vector<std::uint8_t> out;
    for (std::int32_t a = from; a < from + count; ++a) out.push_back(Buffer().GetBufferByte(a));
    return out;
  }
  std::vector<std::uint8_t> Snapshot() {
    const auto bytes = Buffer().Bytes();
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(EditorCommandsTest, FillClearsTheWholeBufferAndKeepsTheView) {
  Open();
  Press(keys::kPgDn, 2);
  Press(keys::kDown, 3);
  Command(F3, {"", "", "00"});  // 0 to 1FFFF with 00
  Press({keys::kDown});         // still at the view level
  Run();
  EXPECT_FALSE(EndedByItself());
  EXPECT_TRUE(messages_.empty());
  const auto bytes = Buffer().Bytes();
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(View().TopAddress, 2 * ViewBytes);
  EXPECT_EQ(View().CurrentLine, 5);
  EXPECT_EQ(LineText(21).substr(6, 47), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(EditorCommandsTest, FillOfARangeAndOfAnEmptyRange) {
  CountingBytes();
  Open();
  Command(F3, {"3", "5", "a7"});
  Command(F3, {"31", "30", "0"});  // first above last: nothing, and back to the view
  Run();
  EXPECT_FALSE(EndedByItself());
  EXPECT_EQ(Bytes(2, 5), (std::vector<std::uint8_t>{0x02, 0xA7, 0xA7, 0xA7, 0x06}));
  EXPECT_EQ(Bytes(0x30, 2), (std::vector<std::uint8_t>{0x30, 0x31}));
  EXPECT_EQ(LineText(1).substr(6, 17), "00 01 02 A7 A7 A7");
}

struct RefusedCase {
  const char* what;
  textui::Key command;
  std::initializer_list<std::string_view> answers;
  const char* message;  // null: Esc, no message
};

TEST_F(EditorCommandsTest, AWrongOrCancelledValueEndsTheEditorAndChangesNothing) {
  const RefusedCase cases[] = {
      {"fill first address 20000", F3, {"20000"}, "Address is out of range"},
      {"fill last address 20000", F3, {"0", "20000"}, "Address is out of range"},
      {"fill first address XY", F3, {"XY"}, "Error in address"},
      {"fill data G1", F3, {"0", "", "G1"}, "Error in data"},
      {"fill data empty", F3, {"0", "", " "}, "Error in data"},
      {"move first 20000", F5, {"20000"}, "Address is out of range"},
      {"move destination 20000", F5, {"0", "F", "20000"}, "Address is out of range"},
      {"move destination G", F5, {"0", "F", "G"}, "Error in address"},
      {"print last 3X", F6, {"0", "3X"}, "Error in address"},
      {"print first 20000", F6, {"20000"}, "Address is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    CountingBytes();
    const auto before = Snapshot();
    Open();
    const std::size_t windows = console_.Windows().size();
    Command(c.command, c.answers);
    Press({keys::Character(' ')});  // closes the error box
    Run();
    EXPECT_TRUE(EndedByItself());
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(console_.Windows().size(), windows);  // the command window is closed
    EXPECT_FALSE(std::filesystem::exists(ListingPath()));
    EXPECT_EQ(console_.ScriptedKeyboard().Pending(), 0u);
  }
}

TEST_F(EditorCommandsTest, EscInAnyFieldEndsTheEditor) {
  for (int field = 0; field < 3; ++field) {
    SCOPED_TRACE(field);
    const auto before = Snapshot();
    Open();
    Press({F5});
    Press(keys::kEnter, field);
    Press({keys::kEsc, keys::Character('x')});
    Run();
    EXPECT_EQ(console_.ScriptedKeyboard().Pending(), 1u);  // 'x' is left: no message waited for a key
    console_.ScriptedKeyboard().ReadKey();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_TRUE(messages_.empty());
  }
}

struct MoveCase {
  const char* what;
  std::string_view first, last, destination;
  std::int32_t checkFrom;
  std::vector<std::uint8_t> expected;
};

// An overlapping move upwards reads bytes it has just written: with 0-F to 1, byte 0 goes to 1,
// then 1 to 2, until 0x10 holds 00 too and 0x11 is the first byte left alone. Near the end, 1FFFA
// to 1FFFF leaves room for six of the sixteen source bytes, 10 to 15.
TEST_F(EditorCommandsTest, MoveCopiesForwardByteByByte) {
  const MoveCase cases[] = {
      {"0-F to 1 repeats the old byte 0", "0", "F", "1", 0x00,
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}},
      {"1-10 to 0 shifts down by one", "1", "10", "0", 0x00,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x10, 0x11}},
      {"first above last changes nothing", "21", "20", "0", 0x00, {0x00, 0x01}},
      {"past the end stops at the last byte", "10", "1F", "1FFFA", 0x1FFF9, {0xFF, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingBytes();
    Open();
    Command(F5, {c.first, c.last, c.destination});
    Run();
    EXPECT_FALSE(EndedByItself());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Bytes(c.checkFrom, static_cast<std::int32_t>(c.expected.size())), c.expected);
  }
}

TEST_F(EditorCommandsTest, MoveRedrawsTheView) {
  CountingBytes();
  Open();
  Command(F5, {"20", "2F", "0"});
  Run();
  EXPECT_EQ(LineText(1).substr(6, 5), "20 21");
}

struct PrintCase {
  const char* what;
  std::string_view first, last;
  std::string listing;
};

// Takes the length explicitly, so that a zero byte in the text would not cut it short.
std::string Raw(const char* text, std::size_t size) { return std::string(text, size); }

TEST_F(EditorCommandsTest, PrintListings) {
  const PrintCase cases[] = {
      {"5 to 5", "5", "5", "00000005: 05 06 07 08 09 0A 0B 0C 0D 0E 0F:           :\r\n"},
      {"10 to 1F", "10", "1F",
       "00000010: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F:                :\r\n"},
      {"10 to 20", "10", "20",
       "00000010: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F:                :\r\n"
       "00000020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F: !\"#$%&'()*+,-./:\r\n"},
      {"first above last", "7C", "10", "0000007C: 7C 7D 7E 7F:|}~\x7F:\r\n"},
      {"0x80 and 0xFF", "F8", "105",
       "000000F8: F8 F9 FA FB FC FD FE FF:\xF8\xF9\xFA\xFB\xFC\xFD\xFE :\r\n"
       "00000100: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF:                :\r\n"},
      {"0x00 and 0x80", "0", "80",
       "00000000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F:                :\r\n"},
  };
  CountingBytes();
  Open();
  std::string expected;
  for (const auto& c : cases) {
    std::filesystem::remove(ListingPath());
    SCOPED_TRACE(c.what);
    Command(F6, {c.first, c.last});
    Run();
    EXPECT_FALSE(EndedByItself());
    const std::string listing = Listing();
    if (std::string_view(c.what) == "0x00 and 0x80") {
      EXPECT_EQ(listing.substr(0, c.listing.size()), c.listing);
      EXPECT_EQ(listing.size(), 9u * 77);  // rows 0x00 to 0x80
      EXPECT_EQ(listing.substr(8 * 77), "00000080: 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F:" +
                                            Raw("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F", 16) +
                                            ":\r\n");
    } else {
      EXPECT_EQ(listing, c.listing);
    }
  }
}

TEST_F(EditorCommandsTest, PrintAppendsAndLeavesTheViewAsItWas) {
  CountingBytes();
  Open();
  Press(keys::kDown, 4);
  Run();
  const textui::Screen before = Screen();
  Command(F6, {"5", "5"});
  Command(F6, {"FF", "0"});
  Run();
  EXPECT_EQ(Listing(),
            "00000005: 05 06 07 08 09 0A 0B 0C 0D 0E 0F:           :\r\n"
            "000000FF: FF: :\r\n");
  for (int row = 1; row <= textui::kRows; ++row)
    for (int column = 1; column <= textui::kColumns; ++column)
      EXPECT_EQ(Screen().Cell(row, column), before.Cell(row, column)) << row << "," << column;
  // Editing after the print works on the addresses shown.
  Press({keys::kDown, keys::Function(4)});
  Type("12");
  Run();
  EXPECT_EQ(Buffer().GetBufferByte(0x50), 0x12);
  EXPECT_FALSE(ctx_->printer.Failed());
}

TEST_F(EditorCommandsTest, AFailedPrinterIsKeptForTheExitAndTheCommandEndsNormally) {
  ctx_->printer = Printer((dir_ / "no-folder" / "listing.txt").string());
  Open();
  Command(F6, {"0", "F"});
  Press({keys::kDown});
  Run();
  EXPECT_FALSE(EndedByItself());
  EXPECT_EQ(View().CurrentLine, 2);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(ctx_->printer.Failed());
  EXPECT_NE(ctx_->printer.FailureLine().find("no-folder/listing.txt"), std::string::npos);
}

}  // namespace
}  // namespace q19::kestrel
