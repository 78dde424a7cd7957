// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_menus.h"
#include "kestrel/card/chip_test_support.h"
#include "kestrel/kit/menu_colours.h"

namespace q19::kestrel {
namespace {

using testing::ChipRig;
using testing::ScreenText;

// Drives the options menu, the protection command and the Vpp menu with queued keys, then checks
// the result, the chip and the screens. Keys are pushed before the call because a command takes
// them all before it returns. ScreensAtRead holds the screen as it stood at each key read, so
// front() is what the user sees before the first key. The tests also expect that no window stays
// open.
TEST(OptionsMenu, ReturnsTheKeyOfTheChosenOnOrOffEntry) {
  struct Case {
    std::vector<textui::Key> keys;
    std::uint32_t key;
  };
  // The expected key is 100 + 2i for On and 101 + 2i for Off, with i counted from 0. Item 2 with
  // entry 1 is 100 + 2 = 102; item 4 with entry 2 is 101 + 6 = 107; Down and Enter twice mean item
  // 2, Off, 103.
  const Case cases[] = {
      {{textui::keys::Character('2'), textui::keys::Character('1')}, 102},
      {{textui::keys::Character('4'), textui::keys::Character('2')}, 107},
      {{textui::keys::kDown, textui::keys::kEnter, textui::keys::kDown, textui::keys::kEnter}, 103},
      {{textui::keys::kEsc}, 0},
  };
  for (const Case& c : cases) {
    ChipRig rig(Chip2764);
    rig.ctx.settings.SetOption(QuickMode, true);
    for (const textui::Key& key : c.keys) rig.Keys().Push(key);
    EXPECT_EQ(RunOptionsMenu(rig.ctx), c.key);
    EXPECT_EQ(rig.console.Windows().size(), 0u);
    const textui::Screen& menu = rig.Keys().ScreensAtRead().front();
    EXPECT_EQ(ScreenText(menu, 14, 17, 26), "1. Write with Vcc=6v   Off");
    EXPECT_EQ(ScreenText(menu, 15, 17, 26), "2. Quick mode          On ");
    EXPECT_EQ(ScreenText(menu, 17, 17, 26), "4. Explode             Off");
  }
}

TEST(OptionsMenu, EachOptionHasItsOnAndOffEntriesBelow) {
  ChipRig rig(Chip2764);
  rig.Keys().Push(textui::keys::Character('3'));
  // Two Escapes are queued: one for the submenu, one for the menu above it.
  rig.Keys().Push(textui::keys::kEsc);
  rig.Keys().Push(textui::keys::kEsc);
  RunOptionsMenu(rig.ctx);
  // Index 1 is the screen at the second read, after the 3 was taken.
  const textui::Screen& submenu = rig.Keys().ScreensAtRead()[1];
  EXPECT_EQ(ScreenText(submenu, 15, 45, 5), "1. On");
  EXPECT_EQ(ScreenText(submenu, 16, 45, 6), "2. Off");
}

// The supply indicator as it stands whenever the programming voltage is switched on.
std::vector<std::string> IndicatorDuringPulses(ChipRig& rig) {
  // The hook looks at the screen at each PortC output that has the Vpp bit 0x40 set, and records
  // the text only if the indicator has its lit attribute, 0xCF. An indicator that stays dark
  // therefore gives an empty list.
  std::vector<std::string> seen;
  rig.bus.onAccess = [&rig, &seen](std::uint16_t port, bool out, std::uint8_t value) {
    if (out && port == portio::kPortC && (value & 0x40) != 0 &&
        rig.Screen().Cell(24, 1).attr == 0xCF) {
      seen.push_back(ScreenText(rig.Screen(), 24, 1, 8));
    }
  };
  SetProtection(rig.ctx);
  // The hook refers to the local list, so it has to go before the function returns.
  rig.bus.onAccess = nullptr;
  return seen;
}

TEST(SetProtection, LocksThe8751WithTheSupplyTheOptionAsks) {
  for (bool sixVolts : {true, false}) {
    ChipRig rig(Chip8751, testing::RandomImage(Chip8751, 4));
    rig.ctx.settings.SetOption(WriteWithVcc6, sixVolts);
    rig.Keys().Push(textui::keys::kEnter);
    // The voltages are numbered from 1 on the menu, so index 0 is the key '1'.
    rig.Keys().Push(textui::keys::Character(static_cast<char>('1' + testing::VppIndexFor(Chip8751))));
    const std::vector<std::string> indicator = IndicatorDuringPulses(rig);
    // Without this, an empty list would pass the loop below with nothing compared.
    ASSERT_FALSE(indicator.empty());
    for (const std::string& text : indicator) EXPECT_EQ(text, sixVolts ? " +6v ON " : " +5v ON ");
    EXPECT_TRUE(rig.Chip().Locked());
    // A locked chip reads 0xFF, so the series runs to its end; no overprogram pulse.
    ASSERT_EQ(rig.Pulses().size(), 25u);
    EXPECT_EQ(rig.Pulses().front().effect, cardsim::PulseEffect::Applied);
    for (const cardsim::PulseRecord& pulse : rig.Pulses()) {
      EXPECT_EQ(pulse.widthMicros, 1000);
      // 0x1000 is the first address past the 8751's 4K of code, 0 to 0xFFF.
      EXPECT_EQ(pulse.address, 0x1000u);
      EXPECT_EQ(pulse.value, 0x00);
    }
    const textui::Screen& confirm = rig.Keys().ScreensAtRead().front();
    EXPECT_NE(confirm.RowText(10).find(" Are you sure? "), std::string::npos);
    EXPECT_EQ(ScreenText(confirm, 12, 29, 23), "Press ENTER for protect");
    EXPECT_EQ(confirm.Cell(12, 29).attr, 0xCF);
    EXPECT_EQ(ScreenText(confirm, 13, 29, 23), "Any other key for ABORT");
    EXPECT_FALSE(rig.card.Lines().VccOn());
    EXPECT_EQ(rig.console.Windows().size(), 0u);
    rig.card.Finish();
    EXPECT_TRUE(rig.card.Warnings().empty());
  }
}

TEST(SetProtection, AnyOtherKeyOrEscapeInTheVppMenuLeavesTheChipAlone) {
  // The first answer fails at the confirmation, which wants Enter; the second passes it and leaves
  // at the voltage menu.
  const std::vector<textui::Key> answers[] = {
      {textui::keys::Character('y')},
      {textui::keys::kEnter, textui::keys::kEsc},
  };
  for (const std::vector<textui::Key>& keys : answers) {
    ChipRig rig(Chip8751);
    for (const textui::Key& key : keys) rig.Keys().Push(key);
    // Collected over all accesses, since the state at the end would not show a supply that was on
    // only for a while.
    bool powered = false;
    rig.bus.onAccess = [&](std::uint16_t, bool, std::uint8_t) { powered |= rig.card.Lines().VccOn(); };
    SetProtection(rig.ctx);
    EXPECT_FALSE(powered);
    EXPECT_FALSE(rig.Chip().Locked());
    EXPECT_EQ(rig.console.Windows().size(), 0u);
  }
}

// Only Enter on a voltage chooses it; Escape, or a key other than Enter, gives false and
// leaves VppIndex as it was.
TEST(SelectVpp, OnlyEnterChoosesAVoltage) {
  struct Case {
    std::vector<textui::Key> keys;
    bool chosen;
    std::uint8_t vppIndex;
  };
  // The index starts at 2. Down then Escape moves the highlight but must leave 2; Down then Enter
  // must give 1.
  for (const Case& c : {Case{{textui::keys::kEsc}, false, 2}, Case{{textui::keys::kDown, textui::keys::kEsc}, false, 2},
                        Case{{textui::keys::kDown, textui::keys::kEnter}, true, 1}}) {
    ChipRig rig(Chip2764);
    SetVppIndex(rig.ctx, 2);
    for (textui::Key key : c.keys) rig.Keys().Push(key);
    EXPECT_EQ(SelectVpp(rig.ctx), c.chosen) << c.keys.size();
    EXPECT_EQ(rig.ctx.VppIndex, c.vppIndex) << c.keys.size();
    EXPECT_EQ(rig.console.Windows().size(), 0u);
  }
}

// The warning box above, the menu below it; a new menu always starts on the first voltage.
TEST(SelectVpp, WarningAndMenuStandInTheirPlacesWithTheFirstVoltageHighlighted) {
  ChipRig rig(Chip2764);
  // With index 2 set beforehand, a menu that opened on the current voltage would highlight the
  // third line. Down and Enter giving 1 confirms the start on the first.
  SetVppIndex(rig.ctx, 2);
  rig.Keys().Push(textui::keys::kDown);
  rig.Keys().Push(textui::keys::kEnter);
  EXPECT_TRUE(SelectVpp(rig.ctx));
  EXPECT_EQ(rig.ctx.VppIndex, 1);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
  const textui::Screen& menu = rig.Keys().ScreensAtRead().front();
  // These two cells are opposite corners of the warning box, rows 2 to 4; the menu's frame follows
  // directly at row 5.
  EXPECT_EQ(menu.Cell(2, 53).ch, 0xD5);
  EXPECT_EQ(menu.Cell(4, 80).ch, 0xBE);
  EXPECT_NE(menu.RowText(2).find(" Warning "), std::string::npos);
  EXPECT_EQ(ScreenText(menu, 3, 56, 22), "Attention! Be careful!");
  EXPECT_EQ(menu.Cell(3, 56).attr, 0x4E);
  EXPECT_EQ(menu.Cell(5, 64).ch, 0xC9);
  EXPECT_NE(ScreenText(menu, 5, 64, 12).find("Vpp"), std::string::npos);
  EXPECT_EQ(ScreenText(menu, 6, 66, 8), "1. 12.5v");
  EXPECT_EQ(ScreenText(menu, 7, 66, 6), "2. 21v");
  EXPECT_EQ(ScreenText(menu, 8, 66, 6), "3. 25v");
  EXPECT_EQ(menu.Cell(6, 66).attr, SubmenuColours[textui::kMenuSelected]);
  EXPECT_NE(menu.Cell(8, 66).attr, SubmenuColours[textui::kMenuSelected]);
  EXPECT_EQ(ScreenText(menu, 1, 1, 11), " Select Vpp");
}

}  // namespace
}  // namespace q19::kestrel
