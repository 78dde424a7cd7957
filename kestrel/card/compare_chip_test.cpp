// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"
#include "kestrel/kit/boxes.h"

namespace q19::kestrel {
namespace {

using testing::ChipRig;
using testing::LoadBuffer;
using testing::RandomImage;
using testing::ScreenText;

// The compare window's interior starts at screen row 12, column 23; counts at column 4.
std::string Count(const textui::Screen& screen, int windowRow) {
  // Window row 3 is screen row 14 and window column 4 is screen column 26; eight characters are
  // the width of PassCountText.
  return ScreenText(screen, 11 + windowRow, 26, 8);
}
// A count field that was never written, which differs from a count of zero, "      0 ".
const std::string NoCount(8, ' ');
// A line of the difference list: interior rows 2 to 21, columns 2 to 18.
std::string ListLine(const textui::Screen& screen, int line) {
  return ScreenText(screen, 1 + line, 2, 17);
}

TEST(CompareChip, EqualChipNeverOpensTheList) {
  for (bool colour : {true, false}) {
    const std::vector<std::uint8_t> image = RandomImage(Chip2764, 11);
    ChipRig rig(Chip2764, image, {}, colour);
    LoadBuffer(rig, image);
    rig.ctx.Range = {0, 0, 0x2000};
    rig.ctx.CommandCode = 20;
    rig.Keys().Push(textui::keys::kEnter);  // thrown away before the first pass
    // One read per byte makes 16384 reads in two passes, so the key comes with the first byte of
    // the third. That pass is cut short and counts nothing, which leaves 2 as the count.
    rig.Keys().ArriveAfterReads(2 * 0x2000 + 1, textui::keys::Character('q'));
    CompareChip(rig.ctx);
    const textui::Screen& screen = rig.LastScreen();
    // The list's header would stand in row 1, the top of its frame.
    EXPECT_EQ(screen.RowText(1).find("Address"), std::string::npos);
    EXPECT_NE(screen.RowText(11).find(" Compare  i2764  with buffer "), std::string::npos);
    EXPECT_EQ(Count(screen, 3), "      2 ");
    EXPECT_EQ(Count(screen, 4), NoCount);
    EXPECT_EQ(Count(screen, 6), "   8192 ");
    EXPECT_EQ(Count(screen, 7), NoCount);
    EXPECT_EQ(screen.Cell(14, 26).attr, colour ? 0x20 : 0x70);
    EXPECT_EQ(rig.Keys().Pending(), 0u);
    EXPECT_EQ(rig.Keys().ScreensAtRead().size(), 2u);  // the flush's and the stop key
    EXPECT_EQ(rig.console.Windows().size(), 0u);
    // Leaving the comparison must also have switched the chip's supply off.
    EXPECT_FALSE(rig.card.Lines().VccOn());
    // Without colour the comparison overwrites this shell entry, and the change outlives the
    // command.
    EXPECT_EQ(rig.ctx.colours.warningBody, colour ? 0x4E : 0x70);
  }
}

TEST(CompareChip, ListScrollsAndGetsAnEmptyLineAfterEachPass) {
  std::vector<std::uint8_t> image(0x800, 0xFF);
  // The buffer is not loaded here and reads as 0xFF in the expected lines, so just these three
  // cells differ.
  for (std::size_t a : {0x10, 0x20, 0x7FF}) image[a] = 0x00;
  ChipRig rig(Chip2716, image);
  rig.ctx.Range = {0, 0, 0x800};
  // The key comes with the last byte of the sixth pass. The pass has no next byte to stop before,
  // so it still counts, and the loop ends before a seventh.
  rig.Keys().ArriveAfterReads(6 * 0x800, textui::keys::kEsc);
  CompareChip(rig.ctx);
  const textui::Screen& screen = rig.LastScreen();
  EXPECT_NE(screen.RowText(1).find(" Address  Buf EPR"), std::string::npos);
  // 6 passes of three lines and an empty one: 24 lines, the oldest five scrolled out and
  // the cursor's line empty at the bottom.
  const std::string pass[4] = {" 00000010: FF 00 ", " 00000020: FF 00 ", " 000007FF: FF 00 ",
                               std::string(17, ' ')};
  for (int line = 1; line <= 19; ++line) {
    EXPECT_EQ(ListLine(screen, line), pass[(line + 4) % 4]) << line;
  }
  EXPECT_EQ(ListLine(screen, 20), std::string(17, ' '));
  EXPECT_EQ(screen.Cell(2, 13).attr, 0x02);  // buffer byte
  EXPECT_EQ(screen.Cell(2, 16).attr, 0x04);  // chip byte
  EXPECT_EQ(screen.Cell(2, 3).attr, 0x07);
  EXPECT_EQ(Count(screen, 4), "      6 ");
  // 2048 bytes less the three that differ; the counts are those of one pass, not a sum over six.
  EXPECT_EQ(Count(screen, 6), "   2045 ");
  EXPECT_EQ(Count(screen, 7), "      3 ");
  EXPECT_EQ(screen.Cell(15, 26).attr, 0x4E);
  EXPECT_EQ(rig.console.Windows().size(), 0u);
}

TEST(CompareWithBuffer, PromptsPresetTheWholeChipAndCloseWithTheComparison) {
  for (std::uint8_t chip = 0; chip < ChipTypeCount; ++chip) {
    ChipRig rig(chip);
    rig.ctx.CommandCode = 80;
    // The three Enters accept the presets for the chip address, the buffer address and the length.
    rig.Keys().Push(textui::keys::kEnter);
    rig.Keys().Push(textui::keys::kEnter);
    rig.Keys().Push(textui::keys::kEnter);
    // Tied to a chip read because the comparison flushes waiting keys before it starts; a key
    // pushed beforehand would be lost and stop nothing.
    rig.Keys().ArriveAfterReads(1, textui::keys::Character('s'));  // before a pass ends
    CompareWithBuffer(rig.ctx);
    const std::int32_t size = rig.ctx.Chip().size;
    EXPECT_EQ(rig.ctx.Range.RangeLength, size) << int{chip};
    // Each Enter is one key read, so index 2 is the screen as the length prompt waited for its
    // answer.
    const textui::Screen& lengthPrompt = rig.Keys().ScreensAtRead()[2];
    EXPECT_EQ(ScreenText(lengthPrompt, 8, 22, 33), "Data length, bytes (hex):   " + HexPreset(size));
    EXPECT_NE(lengthPrompt.RowText(5).find(" Compare EPROM "), std::string::npos);
    for (int row : {3, 4, 6, 7}) EXPECT_EQ(Count(rig.LastScreen(), row), NoCount);
    EXPECT_EQ(rig.Keys().Pending(), 0u);
    EXPECT_EQ(rig.console.Windows().size(), 0u);
  }
}

TEST(CompareWithBuffer, RefusedValuesEndBeforeTheChipIsPowered) {
  struct Case {
    const char* typed;  // the three answers, '\r' for Enter
    const char* message;
  };
  // The 2716 ends at 7FF, so 800 is the first address refused. The later rows pass one or two
  // prompts first, to reach the checks on the second and third answers.
  const Case cases[] = {
      {"800\r", "Address is out of range"},
      {"7G\r", "Error in address"},
      {"0\rx\r", "Error in address"},
      {"0\r0\r-1\r", "Error in data length"},
  };
  for (const Case& c : cases) {
    ChipRig rig(Chip2716);
    rig.ctx.CommandCode = 80;
    for (const char* p = c.typed; *p != 0; ++p) {
      rig.Keys().Push(*p == '\r' ? textui::keys::kEnter : textui::keys::Character(*p));
    }
    rig.Keys().Push(textui::keys::Character(' '));  // the error box's key
    bool powered = false;
    // Checked at every bus access, since a look at the end would miss a supply switched on and off
    // again in between.
    rig.bus.onAccess = [&](std::uint16_t, bool, std::uint8_t) { powered |= rig.card.Lines().VccOn(); };
    CompareWithBuffer(rig.ctx);
    EXPECT_NE(rig.LastScreen().RowText(24).find(c.message), std::string::npos) << c.typed;
    EXPECT_FALSE(powered) << c.typed;
    EXPECT_EQ(rig.console.Windows().size(), 0u);
  }
}

TEST(CompareWithBuffer, BufferStartPastTheEndComparesNothingAndPasses) {
  ChipRig rig(Chip2764);
  rig.ctx.CommandCode = 80;
  // Chip address 0 and buffer start 20000 hex; the bare Enter accepts the length preset, which is
  // 0 here.
  rig.Keys().Type("0\r20000\r\r");
  // An empty range reads no chip byte, so a key tied to reads would not arrive; polls go on
  // between the passes.
  rig.Keys().ArriveAfterPolls(40, textui::keys::kEsc);
  CompareWithBuffer(rig.ctx);
  EXPECT_EQ(rig.ctx.Range.RangeLength, 0);
  // How many empty passes fit before the key depends on the polls, so the test asks just that a
  // count is shown.
  EXPECT_NE(Count(rig.LastScreen(), 3), NoCount);
  EXPECT_EQ(Count(rig.LastScreen(), 6), "      0 ");
  EXPECT_EQ(Count(rig.LastScreen(), 4), NoCount);
}

}  // namespace
}  // namespace q19::kestrel
