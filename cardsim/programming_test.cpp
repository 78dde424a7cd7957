// SPDX-License-Identifier: GPL-3.0-or-later
// Programming through the card's port sequences, as an EPROM takes it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "cardsim/emulated_card.h"
#include "cardsim/test_programmer.h"

namespace q19::cardsim {
namespace {

using testing::ProgramResult;
using testing::TestProgrammer;
using testing::VppBits;

// A card with one chip, powered by the programmer of the same kind at its own voltage.
struct Bench {
  explicit Bench(ChipKind kind, std::vector<std::uint8_t> image = {}, CardFaults faults = {},
                 std::uint64_t seed = 1)
      : card(clock, Chip(kind, std::move(image), seed), std::move(faults)),
        programmer(card, clock, kind) {
    // Several tests read Pulses() afterwards to check the width, address and effect of single
    // pulses.
    card.KeepPulses();
    // The kind's own voltage is only the default: a test for a wrong voltage overwrites
    // programmer.vpp after construction and before its first pulse.
    programmer.vpp = VppBits(KindInfo(kind).vpp);
    programmer.CardIdle();
    // EXPECT and not ASSERT, because a failing ASSERT returns from the function, which does not
    // compile in a constructor. After a failure the test body therefore still runs.
    EXPECT_TRUE(programmer.DetectCard());
  }
  // Dereferences the card's pointer, which is null while the socket is empty. A test that has
  // taken the chip out must ask card.SocketChip() itself.
  const Chip& SocketChip() const { return *card.SocketChip(); }
  // A cell that takes at least `pulses` pulses.
  std::uint32_t SlowCell(unsigned pulses) const {
    // The scan goes upwards and returns the lowest cell that is slow enough, so the same kind and
    // seed give the same address on each run.
    for (std::uint32_t cell = 0; cell < SocketChip().Info().size; ++cell) {
      if (SocketChip().PulsesNeeded(cell) >= pulses) return cell;
    }
    // The failure is recorded, but the test goes on with cell 0, so later mismatches in the same
    // test may only follow from this one.
    ADD_FAILURE() << "no cell takes " << pulses << " pulses";
    return 0;
  }

  // Members are constructed in the order of declaration: the card is given the clock, and the
  // programmer keeps references to both. The clock must stay first and the programmer last.
  portio::VirtualClock clock;
  EmulatedCard card;
  TestProgrammer programmer;
};

TEST(Programming, EveryKindProgramsThroughItsSequenceWithoutAWarning) {
  for (const ChipKindInfo& info : AllChipKinds()) {
    Bench bench(info.kind);
    bench.programmer.PowerUp(info.size % 3 ? 5 : 6);
    const std::uint32_t slow = bench.SlowCell(5);
    // The first cell, the last cell and a slow one. The slow cell comes last because the pulse
    // count checked after the loop is that of the latest ProgramChipByte call.
    for (auto [address, value] : {std::pair{0u, 0x00}, {info.size - 1, 0xA5}, {slow, 0x3C}}) {
      EXPECT_EQ(bench.programmer.ProgramChipByte(address, value), ProgramResult::Ok)
          << info.name << " at " << address;
      // The byte is checked in the chip itself and then through the ports, so an address error
      // shared by the write and read sequences cannot hide.
      EXPECT_EQ(bench.SocketChip().Image()[address], value) << info.name;
      EXPECT_EQ(bench.programmer.ReadChipByte(address), value) << info.name;
    }
    // The 8755A gets a single long cycle in place of 1 ms pulses, so its pulsesGiven stays 0 and
    // cannot match PulsesNeeded.
    if (info.kind != ChipKind::k8755A) {
      EXPECT_EQ(bench.programmer.pulsesGiven, bench.SocketChip().PulsesNeeded(slow)) << info.name;
    }
    // Vcc has to be off before Finish, or the run would end with the LeftPowered warning that the
    // careless sequences below provoke.
    bench.programmer.CardIdle();
    bench.card.Finish();
    // The message calls front() on the list, which is valid only when the list is not empty.
    // GoogleTest evaluates the streamed part only after a failure, which is just that case.
    EXPECT_TRUE(bench.card.Warnings().empty())
        << info.name << ": " << bench.card.Warnings().front().text;
    EXPECT_FALSE(bench.SocketChip().Damaged()) << info.name;
  }
}

// The programmer gives n pulses of 1 ms until the byte verifies, then one more of 3 * n ms. A cell
// that needs 4 pulses gets four of 1000 microseconds and one of 12000, five records in all.
TEST(Programming, TheOverprogramPulseOfThe2716IsThreeTimesThePulsesNeeded) {
  Bench bench(ChipKind::k2716);
  bench.programmer.PowerUp(5);
  const std::uint32_t slow = bench.SlowCell(3);
  const unsigned n = bench.SocketChip().PulsesNeeded(slow);
  ASSERT_EQ(bench.programmer.ProgramChipByte(slow, 0x12), ProgramResult::Ok);
  const std::vector<PulseRecord>& pulses = bench.card.Pulses();
  // ASSERT stops the test here on a wrong count, since the loop below indexes the first n records.
  ASSERT_EQ(pulses.size(), n + 1);
  for (unsigned i = 0; i < n; ++i) EXPECT_EQ(pulses[i].widthMicros, 1000);
  EXPECT_EQ(pulses.back().widthMicros, 3000 * n);
  EXPECT_EQ(pulses.back().effect, PulseEffect::Applied);
  EXPECT_EQ(pulses.back().address, slow);
  EXPECT_EQ(pulses.back().vpp, Vpp::V25);
}

// Programming can only clear bits, so the cell ends as old & value: 0xF0 & 0x0F = 0x00. The
// read-back never equals 0x0F, the loop runs to its limit of 25 pulses, and 0x0F & ~0x00 leaves
// bits that report BitsBlocked.
TEST(Programming, OnlyOneBitsTurnToZero) {
  std::vector<std::uint8_t> image(0x2000, 0xFF);
  image[0x10] = 0xF0;
  image[0x11] = 0x00;
  Bench bench(ChipKind::k2764, image);
  bench.programmer.PowerUp(5);
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x10, 0x0F), ProgramResult::BitsBlocked);
  EXPECT_EQ(bench.programmer.pulsesGiven, 25u);
  EXPECT_EQ(bench.SocketChip().Image()[0x10], 0x00);  // the 0 bits of the value did arrive
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x11, 0xFF), ProgramResult::BitsBlocked);
  EXPECT_EQ(bench.SocketChip().Image()[0x11], 0x00);
  EXPECT_EQ(bench.programmer.ReadChipByte(0x11), 0x00);
}

TEST(Programming, AWrongPulseLineOrVoltageLeavesTheChipUnchanged) {
  struct Case {
    const char* name;
    ChipKind kind;
    // nullopt keeps the kind's own pulse line, so that row tests the voltage alone.
    std::optional<PulseLine> line;
    Vpp vpp;
  };
  const Case cases[] = {
      {"2764 pulsed on ChipEnableLine", ChipKind::k2764, PulseLine::ChipEnableLow, Vpp::V21},
      {"2764 pulsed high on ChipEnableLine", ChipKind::k2764, PulseLine::ChipEnableHigh, Vpp::V21},
      {"8751 pulsed on ChipEnableLine", ChipKind::k8751, PulseLine::ChipEnableLow, Vpp::V21},
      {"2732 pulsed high on ChipEnableLine", ChipKind::k2732, PulseLine::ChipEnableHigh, Vpp::V25},
      {"27512 pulsed high on ChipEnableLine", ChipKind::k27512, PulseLine::ChipEnableHigh, Vpp::V12_5},
      {"2716 pulsed low on ChipEnableLine", ChipKind::k2716, PulseLine::ChipEnableLow, Vpp::V25},
      {"2764 without a VppLevel", ChipKind::k2764, std::nullopt, Vpp::None},
      {"2716 at 21 V", ChipKind::k2716, std::nullopt, Vpp::V21},
      {"2764 at 12.5 V", ChipKind::k2764, std::nullopt, Vpp::V12_5},
      {"271001 without a VppLevel", ChipKind::k271001, std::nullopt, Vpp::None},
      {"8755A at 21 V", ChipKind::k8755A, std::nullopt, Vpp::V21},
  };
  for (const Case& c : cases) {
    Bench bench(c.kind);
    // Both overrides must be in place before ProgramChipByte, which reads them anew for each
    // pulse.
    bench.programmer.pulseLine = c.line;
    bench.programmer.vpp = VppBits(c.vpp);
    bench.programmer.PowerUp(5);
    // The value 0x00 asks for no 1 bits, so value & ~c is 0 whatever the chip returns. An
    // unchanged 0xFF therefore gives NotVerified, never BitsBlocked.
    EXPECT_EQ(bench.programmer.ProgramChipByte(0x5A, 0x00), ProgramResult::NotVerified) << c.name;
    // Comparing the whole image also catches a pulse that lands on another address than 0x5A.
    EXPECT_EQ(bench.SocketChip().Image(), std::vector<std::uint8_t>(ImageSize(c.kind), 0xFF)) << c.name;
    EXPECT_FALSE(bench.SocketChip().Modified()) << c.name;
  }
}

TEST(Programming, DataNotDrivenOrNoSupplyProgramNothing) {
  Bench bench(ChipKind::k2764);
  bench.programmer.PowerUp(5);
  bench.programmer.LatchAddress(0x20);
  // The 2764 pulse with PortB left an input.
  TestProgrammer& p = bench.programmer;
  // These steps follow ProgramPulse but leave out mode word 0x80 and the data write. Port B thus
  // stays the input that PowerUp made it with 0x82, and nothing drives the data pins during the
  // pulse.
  p.SetControlBits(0x80);
  p.SetPortCBits(0x28);
  p.SetControlBits(VppBits(Vpp::V21));
  p.SetPortCBits(0x40);
  p.ClearControlBits(0x80);
  // Clearing bit 0x20 starts the pulse and setting it again after the 1 ms delay ends it. The
  // voltage, bit 0x40, is on before the start and goes off only after the end.
  p.ClearPortCBits(0x20);
  bench.clock.Delay(1);
  p.SetPortCBits(0x20);
  p.ClearPortCBits(0x40);
  ASSERT_EQ(bench.card.Pulses().size(), 1u);
  EXPECT_EQ(bench.card.Pulses()[0].effect, PulseEffect::DataNotDriven);

  CardFaults dead;
  dead.vccDead = true;
  Bench unpowered(ChipKind::k2764, {}, dead);
  unpowered.programmer.PowerUp(5);
  // The return value is not used; the effect recorded with the pulse tells why nothing was
  // programmed.
  unpowered.programmer.ProgramChipByte(0x20, 0x00);
  EXPECT_EQ(unpowered.card.Pulses().front().effect, PulseEffect::NoVcc);
  EXPECT_FALSE(unpowered.SocketChip().Modified());
}

TEST(Programming, AHigherVoltageProgramsButDamagesTheChip) {
  Bench bench(ChipKind::k2764A);
  bench.programmer.vpp = VppBits(Vpp::V21);
  bench.programmer.PowerUp(5);
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x100, 0x42), ProgramResult::Ok);
  EXPECT_TRUE(bench.SocketChip().Damaged());
  // ASSERT guards the indexing below. Finish is not called in this test, so the supply that is
  // still on does not come into the count.
  ASSERT_EQ(bench.card.Warnings().size(), 1u);  // once, not at every pulse
  EXPECT_EQ(bench.card.Warnings()[0].kind, WarningKind::OverVoltage);
  EXPECT_NE(bench.card.Warnings()[0].text.find("2764A"), std::string::npos);
}

TEST(Programming, SlowWeakAndStuckCells) {
  CardFaults faults;
  faults.weakCells = {0x40};
  faults.stuckCells = {0x41};
  Bench bench(ChipKind::k27256, {}, faults, 7);
  bench.programmer.PowerUp(5);
  const std::uint32_t slow = bench.SlowCell(9);
  EXPECT_EQ(bench.programmer.ProgramChipByte(slow, 0x81), ProgramResult::Ok);
  EXPECT_EQ(bench.programmer.pulsesGiven, bench.SocketChip().PulsesNeeded(slow));
  // A weak cell stays at 0xFF through all 25 pulses. Since 0x81 & ~0xFF is 0, the result is
  // NotVerified, while the stuck cell below reads 0x00 and gives 0x81 & ~0x00 = 0x81, hence
  // BitsBlocked.
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x40, 0x81), ProgramResult::NotVerified);
  EXPECT_EQ(bench.programmer.pulsesGiven, 25u);
  EXPECT_EQ(bench.SocketChip().Image()[0x40], 0xFF);
  EXPECT_EQ(bench.programmer.ReadChipByte(0x41), 0x00);
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x41, 0x81), ProgramResult::BitsBlocked);
}

TEST(Programming, TheSeedDecidesWhichCellsAreSlow) {
  const Chip one(ChipKind::k271001, {}, 1);
  const Chip two(ChipKind::k271001, {}, 2);
  unsigned firstPulse = 0, differ = 0, most = 0;
  for (std::uint32_t cell = 0; cell < 0x20000; ++cell) {
    const unsigned n = one.PulsesNeeded(cell);
    // The comparison adds 1 when true, so this counts the cells that take a single pulse.
    firstPulse += n == 1;
    differ += n != two.PulsesNeeded(cell);
    most = std::max(most, n);
  }
  // With 0x20000 = 131072 cells the integer bounds are 111411 and 124518, so roughly nine cells in
  // ten must take one pulse. The two seeds must disagree on more than 6553 cells.
  EXPECT_GT(firstPulse, 0x20000 * 85 / 100);
  EXPECT_LT(firstPulse, 0x20000 * 95 / 100);
  EXPECT_GT(differ, 0x20000 / 20);
  // The slowest cell needs exactly as many pulses as ProgramChipByte gives at most, so a lower
  // limit there would leave such cells unprogrammed.
  EXPECT_EQ(most, 25u);
}

TEST(Programming, TheLockedA8751ReadsAllOnes) {
  std::vector<std::uint8_t> image(ImageSize(ChipKind::k8751), 0xFF);
  image[0x123] = 0x12;
  Bench bench(ChipKind::k8751, image);
  bench.programmer.PowerUp(5);
  EXPECT_EQ(bench.programmer.ReadChipByte(0x123), 0x12);
  // The lock takes effect through an ordinary programming call. Its result is not checked;
  // Locked() and the image are asked instead.
  bench.programmer.ProgramChipByte(k8751LockAddress, 0x00);
  EXPECT_TRUE(bench.SocketChip().Locked());
  EXPECT_EQ(bench.SocketChip().Image()[k8751LockAddress], 0x00);
  // Image() still shows the stored bytes, while reads through the ports must give 0xFF even at
  // 0x123, which returned 0x12 before the lock.
  for (std::uint32_t address : {0x000u, 0x123u, 0xFFFu}) {
    EXPECT_EQ(bench.programmer.ReadChipByte(address), 0xFF) << address;
  }
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x200, 0x00), ProgramResult::NotVerified);
  EXPECT_EQ(bench.card.Pulses().back().effect, PulseEffect::Locked);
  EXPECT_EQ(bench.SocketChip().Image()[0x200], 0xFF);
  bench.programmer.CardIdle();
  bench.card.Finish();
  EXPECT_TRUE(bench.card.Warnings().empty());
  // A locked chip keeps its lock in its image.
  const Chip again(ChipKind::k8751, bench.SocketChip().Image(), 1);
  EXPECT_TRUE(again.Locked());
}

TEST(Programming, The8755ATakesOneFullCycle) {
  Bench bench(ChipKind::k8755A);
  bench.programmer.PowerUp(5);
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x7FF, 0x5A), ProgramResult::Ok);
  ASSERT_EQ(bench.card.Pulses().size(), 1u);
  EXPECT_EQ(bench.card.Pulses()[0].widthMicros, 50000);
  EXPECT_EQ(bench.card.Pulses()[0].address, 0x7FFu);
  // A cycle of 10 ms instead of 50 is too short for the 8755A: the cell stays 0xFF and the byte
  // does not verify.
  bench.programmer.cycleMs = 10;
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x400, 0x5A), ProgramResult::NotVerified);
  EXPECT_EQ(bench.SocketChip().Image()[0x400], 0xFF);
}

TEST(Programming, CarelessSequencesAreWarned) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> run;
    WarningKind expected;
  };
  const Case cases[] = {
      {"programming voltage before Vcc",
       [](Bench& b) {
         b.programmer.PowerUp(5);
         // Control bits 0x18 are the supply, so the chip is without Vcc when Port C bit 0x40 turns
         // the programming voltage on.
         b.programmer.ClearControlBits(0x18);
         b.programmer.SetControlBits(VppBits(Vpp::V21));
         b.programmer.SetPortCBits(0x40);
       },
       WarningKind::VppWithoutVcc},
      {"outputs on under the programming voltage",
       [](Bench& b) {
         b.programmer.PowerUp(5);
         // Port C bit 0x08 low turns the chip's outputs on, as ReadChipByte does for a read.
         // ProgramPulse sets it before it applies the voltage.
         b.programmer.ClearPortCBits(0x08);
         b.programmer.SetControlBits(VppBits(Vpp::V21));
         b.programmer.SetPortCBits(0x40);
       },
       WarningKind::OutputsOnUnderVpp},
      {"a 150 ms pulse",
       [](Bench& b) {
         b.programmer.PowerUp(5);
         b.programmer.LatchAddress(0x10);
         b.programmer.ProgramPulse(150, 0x00);
       },
       WarningKind::LongPulse},
      {"Vcc left on", [](Bench& b) { b.programmer.PowerUp(5); }, WarningKind::LeftPowered},
      {"a chip pulled under Vcc",
       [](Bench& b) {
         b.programmer.PowerUp(5);
         b.card.TakeChipOut();
       },
       WarningKind::ChipChangedPowered},
      {"a chip pushed in under Vcc",
       [](Bench& b) {
         // The chip leaves the socket before power comes on, so the removal itself raises no
         // warning and the first one belongs to PutChipIn.
         std::optional<Chip> chip = b.card.TakeChipOut();
         b.programmer.PowerUp(5);
         b.card.PutChipIn(std::move(*chip));
       },
       WarningKind::ChipChangedPowered},
  };
  for (const Case& c : cases) {
    Bench bench(ChipKind::k2764);
    c.run(bench);
    bench.card.Finish();
    ASSERT_FALSE(bench.card.Warnings().empty()) << c.name;
    // Only the first warning is compared, because several cases leave Vcc on and Finish can add
    // its own warning after the expected one.
    EXPECT_EQ(bench.card.Warnings().front().kind, c.expected) << c.name;
  }
}

TEST(Programming, EveryChipPutInHasTheCardsCellFaultsAndAQuietChangeOnAnIdleCard) {
  CardFaults faults;
  faults.weakCells = {0x0100};
  faults.stuckCells = {0x0200};
  Bench bench(ChipKind::k2764, {}, faults);
  ASSERT_TRUE(bench.card.TakeChipOut());
  EXPECT_EQ(bench.card.SocketChip(), nullptr);
  // The new chip is built without faults, so the weak and stuck cells found below can only come
  // from the card. The change happens while Vcc is off, after the CardIdle in Bench.
  bench.card.PutChipIn(Chip(ChipKind::k2764, {}, 1));
  bench.programmer.PowerUp(5);
  EXPECT_EQ(bench.programmer.ReadChipByte(0x0200), 0x00);  // stuck in the new chip too
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x0100, 0x00), ProgramResult::NotVerified);
  // The neighbour of the weak cell programs normally, which shows that the fault is tied to one
  // address.
  EXPECT_EQ(bench.programmer.ProgramChipByte(0x0101, 0x00), ProgramResult::Ok);
  bench.programmer.CardIdle();
  bench.card.Finish();
  EXPECT_TRUE(bench.card.Warnings().empty()) << bench.card.Warnings().front().text;
}

}  // namespace
}  // namespace q19::cardsim
