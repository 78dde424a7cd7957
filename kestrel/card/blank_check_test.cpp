// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"

namespace q19::kestrel {
namespace {

using testing::ChipRig;
using testing::ScreenText;

// The blank check window's interior starts at screen row 9, column 23; counts stand at
// window column 4.
constexpr int CountRow(int windowRow) { return 8 + windowRow; }
constexpr int CountColumn = 26;
// Eight blanks mean that no count was written, unlike a written zero, which shows its digit.
const std::string NoCount(8, ' ');

std::string Count(const textui::Screen& screen, int windowRow) {
  return ScreenText(screen, CountRow(windowRow), CountColumn, 8);
}
std::uint8_t CountAttr(const textui::Screen& screen, int windowRow) {
  return screen.Cell(CountRow(windowRow), CountColumn).attr;
}

TEST(BlankCheck, KeyInTheFirstPassShowsNoCounts) {
  ChipRig rig(Chip2764);
  // 100 reads end inside the first pass of 8192 bytes, and a stopped pass counts nothing.
  rig.Keys().ArriveAfterReads(100, textui::keys::Character(' '));
  BlankCheck(rig.ctx);
  const textui::Screen& screen = rig.LastScreen();
  EXPECT_NE(screen.RowText(8).find(" Test  i2764 "), std::string::npos);
  for (int row : {3, 4, 6, 7}) EXPECT_EQ(Count(screen, row), NoCount) << row;
  EXPECT_EQ(rig.Keys().Pending(), 0u);  // the key that stopped it is consumed
  EXPECT_EQ(rig.console.Windows().size(), 0u);
  EXPECT_FALSE(rig.card.Lines().VccOn());
}

TEST(BlankCheck, ErasedChipCountsOnlySuccesses) {
  ChipRig rig(Chip2764);
  // Three whole passes of 0x2000 reads, then 10 bytes into a fourth, which is dropped. The byte
  // row must show 8192, the count of one pass, not the sum 24576.
  rig.Keys().ArriveAfterReads(3 * 0x2000 + 10, textui::keys::kEnter);
  BlankCheck(rig.ctx);
  const textui::Screen& screen = rig.LastScreen();
  EXPECT_EQ(Count(screen, 3), "      3 ");
  EXPECT_EQ(Count(screen, 4), NoCount);
  EXPECT_EQ(Count(screen, 6), "   8192 ");
  EXPECT_EQ(Count(screen, 7), NoCount);
  EXPECT_EQ(CountAttr(screen, 3), 0x20);
  EXPECT_EQ(CountAttr(screen, 6), 0x20);
  // Window row 9, column 1 is screen row 17, column 23.
  EXPECT_EQ(screen.Cell(17, 23).attr, 0x1F);  // "Press any key to stop"
}

TEST(BlankCheck, OneProgrammedByteFailsEveryPassInTheAlarmColour) {
  struct Case {
    bool colour;
    std::uint8_t success, failure, hint;
  };
  // On a colour display the failure attribute is the warningBody entry as it stands, 0x4E.
  // Otherwise PrepareColours overwrites that shared entry with 0x70, which the last check reads
  // back.
  for (const Case& c : {Case{true, 0x20, 0x4E, 0x1F}, Case{false, 0x70, 0x70, 0x7F}}) {
    std::vector<std::uint8_t> image(0x2000, 0xFF);
    image[0x1234] = 0x7F;
    ChipRig rig(Chip2764, image, {}, c.colour);
    // The key comes after exactly two full passes, so two failures are counted and a third is not.
    // One dirty byte splits a pass into 8191 and 1.
    rig.Keys().ArriveAfterReads(2 * 0x2000, textui::keys::kEsc);
    BlankCheck(rig.ctx);
    const textui::Screen& screen = rig.LastScreen();
    EXPECT_EQ(Count(screen, 3), "      0 ");
    EXPECT_EQ(Count(screen, 4), "      2 ");
    EXPECT_EQ(Count(screen, 6), "   8191 ");
    EXPECT_EQ(Count(screen, 7), "      1 ");
    EXPECT_EQ(CountAttr(screen, 3), c.success);
    EXPECT_EQ(CountAttr(screen, 4), c.failure);
    EXPECT_EQ(CountAttr(screen, 7), c.failure);
    EXPECT_EQ(screen.Cell(17, 23).attr, c.hint);
    EXPECT_EQ(rig.ctx.colours.warningBody, c.failure);  // the shared entry keeps it
  }
}

}  // namespace
}  // namespace q19::kestrel
