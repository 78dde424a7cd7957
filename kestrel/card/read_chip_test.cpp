// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"
#include "kestrel/card/progress_bar.h"

namespace q19::kestrel {
namespace {

using testing::ChipRig;
using testing::FilledCells;
using testing::RandomImage;

// Checks the rounding of the progress bar and the reading of a chip range into the buffer, on a
// simulated card. The read tests set the range in the context, run the command, then compare the
// buffer with the chip's image and look at the bytes just outside the range. Bar redraws are
// caught by a hook that runs at each port access, so a redraw is noticed at the first access after
// it.
TEST(ProgressBarFill, RoundsToTheNearestCellHalvesUp) {
  struct Case {
    std::int32_t count, total;
    int cells;
  };
  const Case cases[] = {
      {0, 2048, 0},     {2000, 2048, 74},  // 74.2
      {1, 152, 1},                         // exactly 0.5: up
      {100, 201, 38},   {200, 201, 76},    // 37.8 and 75.6
      {5, 200, 2},      {195, 200, 74},    // 1.9 and 74.1
      {0x20000, 0x20000, 76}, {7, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBarFill(c.count, c.total), c.cells) << c.count << " of " << c.total;
  }
}

// Each change of the bar with the number of chip bytes read when it was seen.
std::vector<std::pair<long, int>> BarChanges(ChipRig& rig) {
  auto changes = std::make_shared<std::vector<std::pair<long, int>>>();
  auto reads = std::make_shared<long>(0);
  rig.bus.onAccess = [&rig, changes, reads](std::uint16_t port, bool out, std::uint8_t) {
    // Two reads of port B are counted for each chip byte, hence the division by 2 below.
    if (port == portio::kPortB && !out) ++*reads;
    const int cells = FilledCells(rig.Screen());
    // The empty bar is no change: the first entry needs a filled cell, later ones a length other
    // than the last recorded.
    if (changes->empty() ? cells != 0 : changes->back().second != cells) {
      changes->push_back({*reads / 2, cells});
    }
  };
  ReadChipRange(rig.ctx);
  rig.bus.onAccess = nullptr;
  return *changes;
}

TEST(ReadChipRange, WholeChipOfA2716FillsTheBufferUnderTheBar) {
  ChipRig rig(Chip2716, RandomImage(Chip2716, 3));
  rig.ctx.Range = {0, 0, 0x800};
  const auto changes = BarChanges(rig);
  const std::vector<std::uint8_t>& image = rig.Chip().Image();
  for (std::int32_t a = 0; a < 0x800; ++a) {
    ASSERT_EQ(rig.ctx.Buffer().GetBufferByte(a), image[static_cast<std::size_t>(a)]) << a;
  }
  // The first byte past the 2 KB range must keep the buffer's 0xFF.
  EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x800), 0xFF);
  ASSERT_FALSE(changes.empty());
  // The next multiple of 100, 2100, lies beyond 2048, so the bar ends two cells short. The byte
  // count is one higher than the drawn count because the read draws done - 1.
  EXPECT_EQ(changes.back(), (std::pair<long, int>{2001, 74}));  // drawn at count 2000
  EXPECT_EQ(changes.front(), (std::pair<long, int>{101, 4}));   // 100 x 76 / 2048 = 3.7
  EXPECT_FALSE(rig.card.Lines().VccOn());
  EXPECT_EQ(rig.console.Windows().size(), 0u);
}

TEST(ReadChipRange, ShortRangesRedrawEveryFiveLongerOnesEveryHundred) {
  {
    ChipRig rig(Chip2764);
    rig.ctx.Range = {0x100, 0x300, 201};
    // 201 is the shortest range with a step of 100. The change at count 200 is still seen because
    // the card is accessed again after the last byte, before the bar closes.
    EXPECT_EQ(BarChanges(rig), (std::vector<std::pair<long, int>>{{101, 38}, {201, 76}}));
  }
  {
    ChipRig rig(Chip2764);
    rig.ctx.Range = {0x100, 0x300, 200};
    const auto changes = BarChanges(rig);
    // Multiples of 5 from 0 to 195 are 40 counts, and count 0 fills no cell, which leaves 39.
    ASSERT_EQ(changes.size(), 39u);  // counts 5 to 195, each a new length
    EXPECT_EQ(changes.front(), (std::pair<long, int>{6, 2}));
    EXPECT_EQ(changes.back(), (std::pair<long, int>{196, 74}));
  }
}

TEST(ReadChipRange, PartialRangeLandsAtTheBufferStartAndNowhereElse) {
  ChipRig rig(Chip271001, RandomImage(Chip271001, 5));
  // The last 16 bytes of the chip go to 0x40 to 0x4F; the bytes on either side, 0x3F and 0x50,
  // must stay 0xFF.
  rig.ctx.Range = {0x1FFF0, 0x40, 0x10};  // across AddressLine16's half
  ReadChipRange(rig.ctx);
  for (std::int32_t i = 0; i < 0x10; ++i) {
    EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x40 + i),
              rig.Chip().Image()[static_cast<std::size_t>(0x1FFF0 + i)]);
  }
  EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x3F), 0xFF);
  EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x50), 0xFF);
}

TEST(ReadChipRange, EmptyRangeStillPowersTheChipUpAndDown) {
  for (std::int32_t length : {0, -5}) {
    // The chip holds 0x00 throughout, so a single byte stored by mistake would show against the
    // buffer's 0xFF.
    ChipRig rig(Chip2764, std::vector<std::uint8_t>(0x2000, 0x00));
    rig.ctx.Range = {0, 0x1FFFF, length};
    bool poweredWithWindows = false;
    rig.bus.onAccess = [&](std::uint16_t, bool, std::uint8_t) {
      // Power and both windows must be seen at the same access, which proves that the windows open
      // before the card is powered.
      if (rig.card.Lines().VccOn() &&
          testing::ScreenText(rig.Screen(), 3, 59, 21).find("Reading...") != std::string::npos &&
          testing::ScreenText(rig.Screen(), 14, 1, 80).find(" Indicator of reading ") !=
              std::string::npos) {
        poweredWithWindows = true;
      }
    };
    ReadChipRange(rig.ctx);
    EXPECT_TRUE(poweredWithWindows) << length;
    EXPECT_FALSE(rig.card.Lines().VccOn());
    EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x1FFFF), 0xFF);
    EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0), 0xFF);
  }
}

TEST(ReadChipRange, KeysDoNotStopItAndStayWaiting) {
  ChipRig rig(Chip2716, std::vector<std::uint8_t>(0x800, 0x12));
  rig.Keys().Push(textui::keys::kEsc);
  rig.Keys().ArriveAfterReads(10, textui::keys::Character('x'));
  rig.ctx.Range = {0, 0, 0x800};
  ReadChipRange(rig.ctx);
  EXPECT_EQ(rig.ctx.Buffer().GetBufferByte(0x7FF), 0x12);
  // Both keys are still queued, so the read consumed neither; the last byte at 0x7FF shows that it
  // ran to the end.
  EXPECT_EQ(rig.Keys().Pending(), 2u);
}

}  // namespace
}  // namespace q19::kestrel
