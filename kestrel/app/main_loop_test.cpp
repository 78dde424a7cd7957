// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "kestrel/app/dispatch.h"
#include "kestrel/app/kestrel_app.h"
#include "kestrel/app/main_menu.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/kestrel_test_support.h"
#include "kestrel/kit/status_line.h"

namespace q19::kestrel {
namespace {

using testing::TestKestrel;
using testing::TestSetup;

// Drives the main loop and its menu without the start-up and closing steps of RunKestrel, so tests
// can inspect the context, menu and screen between runs. A test calls Run one or more times on the
// same context; each call ends with a quit, and settings carry over to the next. Menu digits and
// prompt answers travel through one key queue, so their order must match the order in which the
// program asks.
std::string HintOf(const textui::Screen& s) { return s.RowText(24).substr(8, 29); }

class MainLoop : public ::testing::Test {
 protected:
  explicit MainLoop(TestSetup setup = {}) : k(setup) {}
  void SetUp() override {
    // Drawn here because RunKestrel normally does it, and some tests read row 25.
    ShowStatusLine(k.ctx);
    menu = BuildMainMenu(k.ctx);
  }
  // Runs the loop on `keys` followed by "C. Quit".
  void Run(std::string_view keys) {
    k.Type(keys);
    k.Type("C");
    RunMainLoop(k.ctx, *menu);
    ASSERT_FALSE(k.ctx.Ending());
    // A read beyond the queue would mean the program asked for more keys than the test foresaw.
    ASSERT_EQ(k.Keys().ReadsPastEnd(), 0);
  }

  TestKestrel k;
  std::unique_ptr<textui::Menu> menu;
};

TEST_F(MainLoop, TheCableHintAndProtectionFollowTheChipType) {
  Run("51");  // 2716
  EXPECT_EQ(k.ctx.settings.ChipIndex, Chip2716);
  EXPECT_FALSE(menu->IsEnabled(ProtectionCode));

  Run("58");  // 8751
  EXPECT_EQ(k.ctx.settings.ChipIndex, Chip8751);
  EXPECT_TRUE(k.ctx.Is8751);
  EXPECT_TRUE(menu->IsEnabled(ProtectionCode));
  EXPECT_EQ(HintOf(k.Screen()), " Use additional cable \"8751\" ");
  EXPECT_EQ(k.Screen().Cell(24, 9).attr, 0x4E);
  EXPECT_FALSE(k.ctx.MenuRedrawPending);  // redrawn once, then cleared

  Run("59");  // 8755A: the hint, but no protection
  EXPECT_EQ(HintOf(k.Screen()), " Use additional cable \"8755\" ");
  EXPECT_FALSE(menu->IsEnabled(ProtectionCode));

  Run("53");  // 2764: the desktop pattern again
  EXPECT_EQ(HintOf(k.Screen()), std::string(29, '\xB1'));
  EXPECT_EQ(k.Screen().Cell(24, 37), (textui::Cell{0xB1, 0x13}));
  EXPECT_FALSE(menu->IsEnabled(ProtectionCode));
  EXPECT_EQ(k.Screen().RowText(25).substr(14, 7), " i2764 ");
}

TEST_F(MainLoop, ChangingTheChipLeavesTheBufferAlone) {
  k.ctx.Buffer().PutBufferByte(0x100, 0x12);
  Run("57");
  EXPECT_EQ(k.ctx.Buffer().GetBufferByte(0x100), 0x12);
  // The neighbouring byte keeps the fresh buffer's 0xFF, so the buffer was neither cleared nor
  // refilled.
  EXPECT_EQ(k.ctx.Buffer().GetBufferByte(0x101), 0xFF);
}

TEST_F(MainLoop, TheFileFormatShowsOnTheStatusLine) {
  Run("92");
  EXPECT_EQ(k.ctx.settings.FileFormat, 1);
  EXPECT_EQ(k.Screen().RowText(25).substr(28, 3), "HEX");
  Run("91");
  EXPECT_EQ(k.ctx.settings.FileFormat, 0);
  EXPECT_EQ(k.Screen().RowText(25).substr(28, 3), "BIN");
}

TEST_F(MainLoop, ProtectionCannotBeChosenWhileDisabled) {
  bool asked = false;
  k.OnKey([&](const textui::Screen& s) {
    // Stays true once the question has been on screen at any wait, even if a later screen no
    // longer shows it.
    for (int row = 1; row <= textui::kRows; ++row) asked = asked || s.RowText(row).find("Are you sure") != std::string::npos;
  });
  Run("B");
  EXPECT_FALSE(asked);
  EXPECT_EQ(k.ctx.CommandCode, QuitCode);
}

TEST_F(MainLoop, TheOptionsItemHelpIsOneBlank) {
  std::vector<std::string> helpRows;
  k.OnKey([&](const textui::Screen& s) { helpRows.push_back(s.RowText(1)); });
  // Entry n of helpRows is the help line after n presses of Down: 8 belongs to the ninth item, 9
  // to the tenth.
  for (int i = 0; i < 9; ++i) k.Press(textui::keys::kDown);  // from "1. Read EPROM" to "A. Options"
  k.Press(textui::keys::kEsc);
  Run("");
  ASSERT_GE(helpRows.size(), 10u);
  EXPECT_EQ(helpRows[8].substr(0, 20), " Select type of data");
  EXPECT_EQ(helpRows[9], std::string(80, ' '));
}

TEST_F(MainLoop, TheOptionsMenuSetsOneOptionAndEscapeSetsNone) {
  k.ctx.settings.SetOption(Sound, true);
  // Sound is option 2 counted from 0, so "2. Off" returns 100 + 2 * 2 + 1 = 105. SetOptionFromMenu
  // halves the 5 to get 2 again and reads the odd key as Off.
  Run("A32");  // "A. Options", "3. Sound", "2. Off"
  EXPECT_FALSE(k.ctx.settings.Option(Sound));
  Run("A41");  // "4. Explode", "1. On"
  EXPECT_TRUE(k.ctx.settings.Option(Explode));
  EXPECT_TRUE(k.console.Windows().Defaults().explode);  // at once, the next pass
  const auto before = k.ctx.settings.Options;
  k.Type("A2");
  // One Escape for each level that "A" and "2" opened.
  k.Press(textui::keys::kEsc);
  k.Press(textui::keys::kEsc);
  Run("");
  EXPECT_EQ(k.ctx.settings.Options, before);
}

// The three prompts of "2. Partial", seen at each key the program reads.
class PartialRead : public MainLoop {
 protected:
  PartialRead() : MainLoop(TestSetup().Chip(Chip2716, cardsim::ChipKind::k2716)) {}
  void SetUp() override {
    MainLoop::SetUp();
    // Row 10 carries the length prompt and row 24 the error text. Both are stored at each key
    // because the windows are closed when the loop returns.
    k.OnKey([this](const textui::Screen& s) { rows.push_back(s.RowText(10)); errors.push_back(s.RowText(24)); });
  }
  bool SawLength(std::string_view preset) const {
    for (const auto& row : rows)
      if (row.find("Data length, bytes (hex):   " + std::string(preset)) != std::string::npos) return true;
    return false;
  }
  bool SawError(std::string_view text) const {
    for (const auto& row : errors)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> rows, errors;
};

TEST_F(PartialRead, TheLengthPresetIsCutToTheBufferEnd) {
  // "12" picks the command and the rest answers its prompts. One byte is left on either side:
  // 0x800 - 0x7FF in the 2716 and 0x20000 - 0x1FFFF in the buffer. The last Enter accepts the
  // preset.
  Run("12" "7FF\r1FFFF\r\r");
  EXPECT_TRUE(SawLength("00001"));
  EXPECT_EQ(k.ctx.Range.ChipStart, 0x7FF);
  EXPECT_EQ(k.ctx.Range.BufferStart, 0x1FFFF);
  EXPECT_EQ(k.ctx.Range.RangeLength, 1);
}

TEST_F(PartialRead, ABufferStartAtTheEndPresetsNothing) {
  // Start 0x20000 is one past the last buffer byte, so the length left is 0.
  Run("120\r20000\r\r");
  EXPECT_TRUE(SawLength("00000"));
  EXPECT_EQ(k.ctx.Range.RangeLength, 0);
}

TEST_F(PartialRead, ALongerLengthIsCutToTheDefault) {
  Run("12100\r0\rFFFF\r");
  // From 0x100 the 2716 has 0x800 - 0x100 = 0x700 bytes left, so the typed FFFF is cut to that.
  EXPECT_EQ(k.ctx.Range.RangeLength, 0x700);
}

TEST_F(PartialRead, WrongValuesEndTheCommandWithTheirMessage) {
  struct Case {
    const char* keys;
    const char* message;
  };
  // Each ends with the key that closes the error box.
  for (const Case& c : {Case{"12800\r ", "Address is out of range"}, Case{"12G\r ", "Error in address"},
                        Case{"120\r-1\r ", "Error in address"}, Case{"120\r0\rX\r ", "Error in data length"}}) {
    errors.clear();
    // Cleared for each case, so a zero length afterwards shows that the failed command stored
    // none. The 800 of the first case is just past the 2716's last address, 7FF.
    k.ctx.Range = {};
    Run(c.keys);
    EXPECT_TRUE(SawError(c.message)) << c.keys;
    EXPECT_EQ(k.ctx.Range.RangeLength, 0) << c.keys;
    EXPECT_EQ(k.console.Windows().size(), 1u) << c.keys;  // only the menu's top level is left
  }
}

}  // namespace
}  // namespace q19::kestrel
