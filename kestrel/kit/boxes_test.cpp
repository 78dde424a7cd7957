// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/boxes.h"

#include <gtest/gtest.h>

#include "kestrel/kit/kestrel_test_support.h"
#include "kestrel/kit/status_line.h"

namespace q19::kestrel {
namespace {

using testing::TestKestrel;
using testing::TestSetup;

// Runs the boxes and prompts on a scripted keyboard and checks screen cells, leftover keys and
// open windows. Keys typed ahead are visible to a poll, while plainly typed ones appear only when
// the program reads. What a box showed must be captured by the hook that runs before each read,
// because the box is gone by the time the call returns.
TEST(ErrorBox, TakesExactlyTheKeyThatClosesIt) {
  TestKestrel k;
  ShowStatusLine(k.ctx);
  const std::string statusBefore = k.Screen().RowText(25);
  std::string shown;
  textui::Cell first{}, frame{};
  k.OnKey([&](const textui::Screen& s) {
    // The hook runs again for the test's own ReadKey below, when the box is already closed.
    if (!shown.empty()) return;  // the box's own key only
    shown = s.RowText(24);
    // The interior is columns 2 to 79: 16 characters leave 62 blanks, 31 on each side, so the text
    // starts at column 33.
    first = s.Cell(24, 33);
    frame = s.Cell(23, 1);
  });
  // 'a' closes the box; 'b' must survive, which it would not if the box flushed the keyboard.
  k.TypeAhead("ab");
  EXPECT_TRUE(ShowErrorBox(k.ctx, "Error in address"));
  EXPECT_EQ(k.Keys().Pending(), 1u);
  EXPECT_TRUE(k.Keys().KeyPressed());
  EXPECT_EQ(k.Keys().ReadKey(), textui::keys::Character('b'));
  // Centred on row 24 (columns 33 to 48), the status line back once it closed.
  EXPECT_EQ(shown.substr(32, 16), "Error in address");
  EXPECT_EQ(first.attr, 0x4F);
  EXPECT_EQ(frame, (textui::Cell{0xD5, 0x47}));
  EXPECT_EQ(k.Screen().RowText(25), statusBefore);
  EXPECT_EQ(k.console.Windows().size(), 0u);
}

TEST(ErrorBox, OnAMonochromeDisplayTheLabelsTurnBrightForGood) {
  TestKestrel k(TestSetup().Monochrome());
  ShowStatusLine(k.ctx);
  EXPECT_EQ(k.Screen().Cell(25, 1).attr, 0x70);
  k.Type(" ");
  ShowErrorBox(k.ctx, "x");
  ShowStatusLine(k.ctx);
  EXPECT_EQ(k.Screen().Cell(25, 1).attr, 0x7F);   // "Current:"
  EXPECT_EQ(k.Screen().Cell(25, 10).attr, 0x7F);  // "Chip="
  // The error box raises the label entry only, so values keep 0x70.
  EXPECT_EQ(k.Screen().Cell(25, 15).attr, 0x70);  // a value
}

TEST(BusyNote, CoversTheVersionBoxUntilItsHandleCloses) {
  for (bool colour : {true, false}) {
    TestKestrel k(colour ? TestSetup() : TestSetup().Monochrome());
    {
      // The handle lives in this inner block, and leaving the block closes the note before the
      // last checks.
      ShellWindow note = ShowBusyNote(k.ctx, "Reading...");
      ASSERT_TRUE(note);
      // Interior columns 59 to 79: a 10-character text starts at column 64.
      EXPECT_EQ(k.Screen().RowText(3).substr(63, 10), "Reading...");
      EXPECT_EQ(k.Screen().Cell(3, 64).attr, colour ? 0x1F : 0x0F);
      EXPECT_EQ(k.Screen().Cell(2, 58).attr, colour ? 0x9F : 0x8F);
    }
    EXPECT_EQ(k.console.Windows().size(), 0u);
    EXPECT_EQ(k.Screen().Cell(3, 64).ch, ' ');
  }
}

TEST(WindowError, AWindowThatCannotOpenEndsTheProgram) {
  TestKestrel k;
  // Column 90 lies past the right edge of the screen, so the opening fails.
  ShellWindow w = OpenWindow(k.ctx, FramedWindow({70, 1, 90, 3}, 0x70, 0x70, 0x70));
  EXPECT_FALSE(w);
  EXPECT_TRUE(k.ctx.Ending());
  EXPECT_EQ(k.ctx.end.exitCode, 0);
  EXPECT_EQ(k.ctx.end.message, "*** Window error ***");
  // Nothing opens afterwards, and the boxes return at once.
  EXPECT_FALSE(ShowBusyNote(k.ctx, "Reading..."));
  k.Type("x");
  EXPECT_FALSE(ShowErrorBox(k.ctx, "x"));
  // The box gave up before its key wait, so 'x' is still in the script.
  EXPECT_EQ(k.Keys().Pending(), 1u);
}

TEST(HexPrompt, EscapeCancelsAndEnterParsesTheField) {
  TestKestrel k;
  struct Case {
    const char* keys;
    HexAnswer::Kind kind;
    std::int32_t value;
  };
  // A bare Enter accepts the preset "0"; a blank inside the digits does not parse.
  for (const Case& c : {Case{"\x1b", HexAnswer::Cancelled, 0}, Case{"\r", HexAnswer::Ok, 0},
                        Case{"7ff\r", HexAnswer::Ok, 0x7FF}, Case{"12 3\r", HexAnswer::Bad, 0}}) {
    k.Type(c.keys);
    const HexAnswer a = AskHexValue(k.ctx, "EPROM start address (hex):  ", 8, 22, 6, "0", 0x70, 0x74);
    EXPECT_EQ(a.kind, c.kind) << c.keys;
    EXPECT_EQ(a.value, c.value) << c.keys;
  }
  EXPECT_EQ(k.Screen().RowText(8).substr(21, 28), "EPROM start address (hex):  ");
  // The 28-character prompt fills columns 22 to 49, so the field starts at column 50.
  EXPECT_EQ(k.Screen().Cell(8, 50).attr, 0x74);
}

TEST(Keyboard, FlushThrowsAwayEveryWaitingKey) {
  TestKestrel k;
  // Typed ahead, because the flush polls first and would not see plainly typed keys.
  k.TypeAhead("abc");
  FlushKeyboard(k.ctx);
  EXPECT_EQ(k.Keys().Pending(), 0u);
}

}  // namespace
}  // namespace q19::kestrel
