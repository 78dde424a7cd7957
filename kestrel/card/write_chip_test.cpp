// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"

namespace q19::kestrel {
namespace {

using testing::ChipRig;
using testing::LoadBuffer;
using testing::RandomImage;
using testing::ScreenText;
using testing::StopComparisonAfter;

// Typed answers, '\r' for Enter.
void Type(ChipRig& rig, std::string_view keys) {
  // Keys queued here are waiting before the command starts. One left over after the prompts and
  // the Vpp menu would count as a waiting key and stop the programming, so tests type exactly what
  // is asked.
  for (char c : keys) rig.Keys().Push(c == '\r' ? textui::keys::kEnter : textui::keys::Character(c));
}

// The Vpp menu's hot key of the voltage the chip needs.
char VppKey(std::uint8_t chipIndex) {
  // Index 0 is the entry "1. 12.5v", so the key is the index plus one as a digit.
  return static_cast<char>('1' + testing::VppIndexFor(chipIndex));
}

// The compare window's counts (interior from screen row 12, column 23; counts at column 4).
std::string Count(const textui::Screen& screen, int windowRow) {
  // Window row 1 is screen row 12, and window column 4 is screen column 23 + 3 = 26.
  return ScreenText(screen, 11 + windowRow, 26, 8);
}

// The first screen kept at a key read whose `row` holds `text`.
const textui::Screen* ScreenShowing(ChipRig& rig, int row, std::string_view text) {
  for (const textui::Screen& screen : rig.Keys().ScreensAtRead()) {
    if (screen.RowText(row).find(text) != std::string::npos) return &screen;
  }
  // Null means that no kept screen matched; tests that go on to read the screen assert on it
  // first.
  return nullptr;
}

// The flag latches: it stays true once Vcc was on at a single access. It is held by reference and
// must outlive the hook, and setting the hook replaces an earlier one.
void WatchPower(ChipRig& rig, bool& powered) {
  rig.bus.onAccess = [&rig, &powered](std::uint16_t, bool, std::uint8_t) {
    powered |= rig.card.Lines().VccOn();
  };
}

// One case per kind, so that the largest chips run side by side under ctest.
class WholeChip : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(WholeChip, ProgrammedFromRandomDataReadsBackEqual) {
  const std::uint8_t chip = GetParam();
  const std::vector<std::uint8_t> data = RandomImage(chip, 100 + chip);
  ChipRig rig(chip);
  const std::int32_t size = rig.ctx.Chip().size;
  LoadBuffer(rig, data, static_cast<std::size_t>(size));
  rig.ctx.CommandCode = 20;
  // Three Enters accept the presets: chip start 0, buffer start 0 and the whole chip as length.
  // The menu's hot key then chooses without a further Enter.
  Type(rig, "\r\r\r");
  Type(rig, std::string(1, VppKey(chip)));
  StopComparisonAfter(rig, 1, size);
  WriteChip(rig.ctx);
  EXPECT_EQ(rig.ctx.Range.RangeLength, size);
  EXPECT_EQ(rig.ctx.VppIndex, testing::VppIndexFor(chip));
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + size, rig.Chip().Image().begin()));
  const textui::Screen& end = rig.LastScreen();
  // Row 3 shows the one finished pass and row 6 the equal bytes, which must be the whole chip.
  EXPECT_EQ(Count(end, 3), "      1 ");
  EXPECT_EQ(Count(end, 4), std::string(8, ' '));
  EXPECT_EQ(std::stol(Count(end, 6)), size);
  EXPECT_EQ(rig.Keys().ReadsPastEnd(), 0);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
  rig.card.Finish();
  // A warning from the simulated card fails the test even when the data came out right.
  for (const cardsim::Warning& warning : rig.card.Warnings()) ADD_FAILURE() << warning.text;
}

// The end of Range is excluded, so the parameters are the indexes 0 to ChipTypeCount - 1.
INSTANTIATE_TEST_SUITE_P(EveryKind, WholeChip, ::testing::Range<std::uint8_t>(0, ChipTypeCount),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                           std::string name(ChipTextsAt(info.param).name);
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so spaces have to go.
                           std::erase(name, ' ');
                           return name;
                         });

// "Write with Vcc=6v" holds for the programming only: the comparison after it runs at 5 V.
TEST(WriteChip, SixVoltOptionPowersTheProgrammingAndNotTheComparison) {
  ChipRig rig(Chip2764);
  LoadBuffer(rig, RandomImage(Chip2764, 5), 0x40);
  rig.ctx.settings.SetOption(WriteWithVcc6, true);
  rig.ctx.CommandCode = 20;
  // The length is typed in hexadecimal: 40 is the 0x40 bytes loaded above.
  Type(rig, "\r\r40\r");
  Type(rig, std::string(1, VppKey(Chip2764)));
  StopComparisonAfter(rig, 1, 0x40);
  std::vector<std::string> programming;
  std::vector<std::string> comparing;
  rig.bus.onAccess = [&](std::uint16_t port, bool out, std::uint8_t) {
    if (out || port != portio::kPortB) return;
    // The inside of the compare window starts at row 12, column 23, so this cell is its top left
    // corner. It tells reads made during the comparison from those made during programming.
    const bool compare = rig.Screen().Cell(11, 22).ch == 0xD5;
    (compare ? comparing : programming).push_back(ScreenText(rig.Screen(), 24, 1, 8));
    EXPECT_EQ((rig.card.Lines().control & cardsim::kVcc6VBit) != 0, !compare);
  };
  WriteChip(rig.ctx);
  rig.bus.onAccess = nullptr;
  // Without these two checks the loops below would pass on empty lists.
  ASSERT_FALSE(programming.empty());
  ASSERT_FALSE(comparing.empty());
  for (const std::string& text : programming) EXPECT_EQ(text, " +6v ON ");
  for (const std::string& text : comparing) EXPECT_EQ(text, " +5v ON ");
  EXPECT_EQ(Count(rig.LastScreen(), 3), "      1 ");
  EXPECT_FALSE(rig.card.Lines().VccOn());
}

TEST(WriteChip, BlockedByteStopsTheWriteAndTheComparisonCoversTheWholeRange) {
  std::vector<std::uint8_t> image(0x2000, 0xFF);
  // Programming an EPROM can only turn 1 bits into 0, so a cell at 0x00 can never become the 0xFF
  // that the buffer asks for.
  image[0x10] = 0x00;
  std::vector<std::uint8_t> data = RandomImage(Chip2764, 9);
  data[0x10] = 0xFF;
  ChipRig rig(Chip2764, image);
  LoadBuffer(rig, data, 0x2000);
  rig.ctx.CommandCode = 20;
  Type(rig, "\r\r100\r");  // length 0x100
  Type(rig, std::string(1, VppKey(Chip2764)));
  // The key may come only once the error box is on row 24; queued earlier, it would stop the write
  // before the blocked byte was reached.
  rig.Keys().ArriveWhen([&] { return rig.Screen().RowText(24).find("Byte ") != std::string::npos; },
                        textui::keys::Character(' '));
  StopComparisonAfter(rig, 1, 0x100);
  WriteChip(rig.ctx);
  const textui::Screen* box = ScreenShowing(rig, 24, "Byte ");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->RowText(24).find("Byte 00000010 contains 00. Impossible to write FF."),
            std::string::npos);
  std::size_t atBlocked = 0;
  for (const cardsim::PulseRecord& pulse : rig.Pulses()) atBlocked += pulse.address == 0x10;
  // The blocked byte gets its 25 pulses before the write gives up on it.
  EXPECT_EQ(atBlocked, 25u);
  EXPECT_TRUE(std::all_of(rig.Pulses().begin(), rig.Pulses().end(),
                          [](const cardsim::PulseRecord& p) { return p.address <= 0x10; }));
  // Bytes after 0x10 were never programmed and still read 0xFF, so those whose data is 0xFF
  // compare equal and are left out of the expected differences.
  const long unreached =
      std::count_if(data.begin() + 0x11, data.begin() + 0x100, [](std::uint8_t b) { return b != 0xFF; });
  EXPECT_EQ(std::stol(Count(rig.LastScreen(), 7)), unreached + 1);  // and the blocked byte
  EXPECT_NE(rig.LastScreen().RowText(1).find(" Address  Buf EPR"), std::string::npos);
}

TEST(WriteChip, QuickModeOverAnIdenticalChipGivesNoPulse) {
  for (bool colour : {true, false}) {
    const std::vector<std::uint8_t> data = RandomImage(Chip2764, 21);
    ChipRig rig(Chip2764, data, {}, colour);
    LoadBuffer(rig, data, 0x2000);
    rig.ctx.settings.SetOption(QuickMode, true);
    rig.ctx.CommandCode = 20;
    // The fourth Enter takes the menu's first voltage. Which one it is does not matter here, as no
    // pulse is expected.
    Type(rig, "\r\r\r\r");
    StopComparisonAfter(rig, 1, 0x2000);
    int mostCells = 0;
    std::uint8_t barAttr = 0;
    rig.bus.onAccess = [&](std::uint16_t port, bool out, std::uint8_t) {
      if (out || port != portio::kPortB) return;
      const int cells = testing::FilledCells(rig.Screen());
      if (cells > mostCells) {
        mostCells = cells;
        barAttr = rig.Screen().Cell(15, 3).attr;
      }
    };
    WriteChip(rig.ctx);
    EXPECT_TRUE(rig.Pulses().empty());
    // 8100 x 76 / 8192 = 75.1, and the next multiple of 100 lies past the end.
    EXPECT_EQ(mostCells, 75);  // last drawn at 8100 of 8192
    EXPECT_EQ(barAttr, colour ? 0x79 : 0x7F);
    EXPECT_EQ(Count(rig.LastScreen(), 3), "      1 ");
    EXPECT_EQ(Count(rig.LastScreen(), 6), "   8192 ");
    EXPECT_EQ(rig.LastScreen().RowText(1).find("Address"), std::string::npos);
    // On a monochrome display the command changes the label colour in the context itself, and the
    // change outlasts it.
    EXPECT_EQ(rig.ctx.colours.label, colour ? 0x71 : 0x07);
  }
}

TEST(WriteChip, LengthZeroProgramsNothingAndComparesAnEmptyRange) {
  ChipRig rig(Chip27256);
  rig.ctx.CommandCode = 20;
  // The Enters take both start presets, confirm the typed 0 and accept the first voltage.
  Type(rig, "\r\r0\r\r");
  // Escape is held back until the comparison has reported its result, so it ends the comparison
  // and not the write.
  rig.Keys().ArriveWhen([&] { return rig.Screen().RowText(14).find("- compare OK") != std::string::npos; },
                        textui::keys::kEsc);
  bool powered = false;
  WatchPower(rig, powered);
  WriteChip(rig.ctx);
  // An empty range still goes through power-up; only the byte loop has nothing to do.
  EXPECT_TRUE(powered);
  EXPECT_TRUE(rig.Pulses().empty());
  EXPECT_EQ(rig.ctx.Range.RangeLength, 0);
  EXPECT_FALSE(rig.card.Lines().VccOn());
  EXPECT_EQ(rig.console.Windows().size(), 0u);
}

TEST(WriteChip, DefaultLengthIsWhatIsLeftOfTheBuffer) {
  ChipRig rig(5);  // 27512
  Type(rig, "\r18000\r");
  // Escape at the length prompt makes that prompt the last screen kept at a key read.
  rig.Keys().Push(textui::keys::kEsc);
  bool powered = false;
  WatchPower(rig, powered);
  WriteChip(rig.ctx);
  const textui::Screen& prompt = rig.Keys().ScreensAtRead().back();
  // The chip has 0x10000 bytes left but the buffer only 0x20000 - 0x18000 = 0x8000, which becomes
  // the preset. Row 8 is the third prompt, two below the first on row 6, and the 33 columns are 28
  // of text and 5 digits.
  EXPECT_EQ(ScreenText(prompt, 8, 23, 33), "Data length, bytes (hex):   08000");
  EXPECT_NE(prompt.RowText(5).find(" Write to i27512 "), std::string::npos);
  EXPECT_FALSE(powered);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
}

TEST(WriteChip, RefusedValuesEndTheCommand) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"2000\r", "Address is out of range"},  // the 2764's size
      {"\r20000\r", "Address is out of range"},
      {"\r\rZ\r", "Error in data length"},
  };
  for (const Case& c : cases) {
    ChipRig rig(Chip2764);
    Type(rig, c.typed);
    rig.Keys().Push(textui::keys::kEnter);  // the error box's key
    bool powered = false;
    WatchPower(rig, powered);
    WriteChip(rig.ctx);
    EXPECT_NE(rig.LastScreen().RowText(24).find(c.message), std::string::npos) << c.typed;
    // Each refusal comes before the power-up, so the card must stay without Vcc throughout.
    EXPECT_FALSE(powered);
    EXPECT_EQ(rig.console.Windows().size(), 0u);
  }
}

TEST(WriteChip, EscapeInTheVppMenuEndsBeforeThePowerComes) {
  ChipRig rig(Chip2764);
  // Index 2 differs from the highlighted first entry, so finding it unchanged below proves that
  // Escape stored nothing.
  SetVppIndex(rig.ctx, 2);
  Type(rig, "\r\r\r");
  rig.Keys().Push(textui::keys::kEsc);
  bool powered = false;
  WatchPower(rig, powered);
  WriteChip(rig.ctx);
  EXPECT_FALSE(powered);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
  EXPECT_EQ(rig.ctx.VppIndex, 2);
  const textui::Screen* menu = ScreenShowing(rig, 2, " Warning ");
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->RowText(3).find("Attention! Be careful!"), std::string::npos);
  EXPECT_NE(menu->RowText(6).find("1. 12.5v"), std::string::npos);
  // The status line is drawn before the command looks at whether a voltage was chosen.
  EXPECT_EQ(rig.Screen().RowText(25).substr(0, 8), "Current:");  // redrawn all the same
  EXPECT_EQ(rig.console.Windows().size(), 0u);
}

TEST(WriteChip, ByteThatDoesNotVerifyRepeatsOnEnterAndOtherwiseAborts) {
  cardsim::CardFaults faults;
  // The weak cell at 0x5 fails to verify, which brings up the repeat box after each round of
  // pulses.
  faults.weakCells.push_back(0x5);
  ChipRig rig(Chip2764, {}, faults);
  rig.ctx.Buffer().PutBufferByte(0x5, 0x00);
  rig.ctx.CommandCode = 20;
  Type(rig, "5\r5\r1\r2");  // one byte, 21 V
  // Keys typed ahead would stop the write: these come while the box waits.
  rig.Keys().ArriveWhen([&] { return rig.Pulses().size() == 25; }, textui::keys::kEnter);
  rig.Keys().ArriveWhen([&] { return rig.Pulses().size() == 50; }, textui::keys::Character('n'));
  WriteChip(rig.ctx);
  EXPECT_EQ(rig.Pulses().size(), 50u);
  const textui::Screen* box = ScreenShowing(rig, 11, " Impossible to write byte ");
  ASSERT_NE(box, nullptr);
  // The box frame starts at row 11, column 21, so its inside starts at row 12, column 22. Window
  // position (2, 10) is therefore screen row 13, column 31.
  EXPECT_EQ(ScreenText(*box, 13, 31, 21), "Press Enter to repeat");
  EXPECT_EQ(ScreenText(*box, 14, 41, 2), "or");
  EXPECT_EQ(ScreenText(*box, 15, 31, 22), "any other key to abort");
  EXPECT_EQ(ScreenShowing(rig, 11, " Compare "), nullptr);  // no comparison
  EXPECT_EQ(rig.Keys().Pending(), 0u);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
  EXPECT_FALSE(rig.card.Lines().VccOn());
}

TEST(WriteChip, KeyDuringProgrammingStopsBeforeTheNextByteAndTheComparisonFollows) {
  ChipRig rig(Chip2764);
  // The buffer is all 0x00 over an erased chip, so each byte needs pulses and each one left out
  // differs in the comparison.
  LoadBuffer(rig, std::vector<std::uint8_t>(0x2000, 0x00), 0x2000);
  rig.ctx.CommandCode = 20;
  Type(rig, "\r\r\r");
  Type(rig, std::string(1, VppKey(Chip2764)));
  // The key arrives while byte 99 is being pulsed. That byte is completed, and the stop is noticed
  // before byte 100.
  rig.Keys().ArriveWhen([&] { return !rig.Pulses().empty() && rig.Pulses().back().address == 99; },
                        textui::keys::Character('k'));
  StopComparisonAfter(rig, 1, 0x2000);
  WriteChip(rig.ctx);
  ASSERT_FALSE(rig.Pulses().empty());
  EXPECT_EQ(rig.Pulses().back().address, 99u);
  // Bytes 0 to 99 were programmed, which leaves 8192 - 100 = 8092 differences.
  EXPECT_EQ(Count(rig.LastScreen(), 7), "   8092 ");  // the bytes not programmed
  EXPECT_EQ(rig.Keys().Pending(), 0u);  // the comparison threw the key away
}

}  // namespace
}  // namespace q19::kestrel
