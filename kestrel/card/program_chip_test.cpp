// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/program_chip.h"
#include "kestrel/kit/engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "kestrel/card/chip_test_support.h"

namespace q19::kestrel {
namespace {

using namespace chipio;  // these tests are of the engine's port and chip operations

using testing::ChipRig;

// Programs one byte per table row on the emulated card, then checks the result, the recorded
// pulses and the cell itself. Each row uses two rigs: a probe with an empty image finds a cell
// that needs the wanted number of pulses, and a second rig of the same chip type gets the prepared
// image and any weak cell. This relies on a cell's pulse need being the same in both.
struct Case {
  const char* what;
  std::uint8_t chipIndex;
  unsigned cellPulses;   // pulses the cell needs (0: a weak cell that never takes one)
  std::uint8_t chipByte;  // what the cell holds before
  std::uint8_t value;
  ProgramResult result;
  std::vector<std::int64_t> widthsMs;  // the pulses the emulator saw
};

// Ms(3, 9) gives 1, 1, 1, 9, and Ms(5) gives five ones; a last width of 0 adds nothing.
std::vector<std::int64_t> Ms(unsigned ones, std::int64_t last = 0) {
  std::vector<std::int64_t> widths(ones, 1);
  if (last != 0) widths.push_back(last);
  return widths;
}

// The first address whose cell takes `pulses` 1 ms pulses.
std::uint32_t CellTaking(ChipRig& rig, unsigned pulses) {
  // The search has no upper limit, so `pulses` must be a number that some cell of the chip needs.
  for (std::uint32_t cell = 0;; ++cell) {
    if (rig.Chip().PulsesNeeded(cell) == pulses) return cell;
  }
}

TEST(ProgramChipByte, PulsesAndResultsOnTheEmulatedChip) {
  const ProgramResult ok = ProgramResult::ProgramOk;
  const ProgramResult notVerified = ProgramResult::ProgramNotVerified;
  const ProgramResult blocked = ProgramResult::ProgramBitsBlocked;
  // Where a type overprograms, the last pulse is 3 ms for each 1 ms pulse before it: 1 gives 3, 3
  // give 9, 25 give 75. Programming can only clear bits, so 0xFF over 0x00 is blocked; the 8755A
  // then gets no pulse at all, while the others use up their 25 tries.
  const Case cases[] = {
      {"2764 verifies at once", Chip2764, 1, 0xFF, 0x00, ok, Ms(1)},
      {"2716 overprograms 3 ms", Chip2716, 1, 0xFF, 0x00, ok, Ms(1, 3)},
      {"2732 after three pulses", 1, 3, 0xFF, 0x12, ok, Ms(3, 9)},
      {"27512 after five, no overprogram", 5, 5, 0xFF, 0xA5, ok, Ms(5)},
      {"271001 ProgramLine", Chip271001, 2, 0xFF, 0x3C, ok, Ms(2)},
      {"8751 verifies at once", Chip8751, 1, 0xFF, 0x00, ok, Ms(1)},
      {"2732 never verifies", 1, 0, 0xFF, 0x00, notVerified, Ms(25, 75)},
      {"27256 never verifies", Chip27256, 0, 0xFF, 0x0F, notVerified, Ms(25)},
      {"2764 0xFF over 0x00", Chip2764, 1, 0x00, 0xFF, blocked, Ms(25)},
      {"2716 0xFF over 0x00", Chip2716, 1, 0x00, 0xFF, blocked, Ms(25, 75)},
      {"8755A 0xFF over 0x00", Chip8755A, 1, 0x00, 0xFF, blocked, {}},
      {"8755A one cycle", Chip8755A, 1, 0xFF, 0x5A, ok, {50}},
      {"8755A weak cell", Chip8755A, 0, 0xFF, 0x5A, notVerified, {50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChipRig probe(c.chipIndex);
    // A weak cell can be placed at any address, so no search is needed for it.
    const std::uint32_t address = c.cellPulses == 0 ? 0x123 : CellTaking(probe, c.cellPulses);
    std::vector<std::uint8_t> image(probe.Chip().Image().size(), 0xFF);
    image[address] = c.chipByte;
    cardsim::CardFaults faults;
    if (c.cellPulses == 0) faults.weakCells.push_back(address);
    ChipRig rig(c.chipIndex, image, faults);
    SetVppIndex(rig.ctx, testing::VppIndexFor(c.chipIndex));
    rig.ctx.card.PowerUp(5);
    EXPECT_EQ(ProgramChipByte(rig.ctx.card, rig.ctx.Chip(), static_cast<std::int32_t>(address),
                              c.value),
              c.result);
    std::vector<std::int64_t> widths;
    for (const cardsim::PulseRecord& pulse : rig.Pulses()) {
      widths.push_back(pulse.widthMicros / 1000);
      // Makes sure that the division to milliseconds above dropped nothing.
      EXPECT_EQ(pulse.widthMicros % 1000, 0);
      EXPECT_EQ(pulse.address, address);
      EXPECT_EQ(pulse.value, c.value);
      EXPECT_EQ(pulse.effect, cardsim::PulseEffect::Applied);
    }
    EXPECT_EQ(widths, c.widthsMs);
    if (c.result == ok) {
      EXPECT_EQ(rig.Chip().Image()[address], c.value);
    }
    // The card goes idle before the warnings are read, so that any raised by switching off count
    // too.
    rig.ctx.card.CardIdle();
    rig.card.Finish();
    EXPECT_TRUE(rig.card.Warnings().empty());
  }
}

}  // namespace
}  // namespace q19::kestrel
