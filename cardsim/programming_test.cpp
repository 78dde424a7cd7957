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
using testing::vppBits;

// A card with one chip, powered by the programmer of the same kind at its own voltage.
struct Bench {
  explicit Bench(ChipKind kind, std::vector<std::uint8_t> image = {}, CardFaults faults = {},
                 std::uint64_t seed = 1)
      : card(clock, Chip(kind, std::move(image), seed), std::move(faults)),
        programmer(card, clock, kind) {
    card.keepPulses();
    programmer.vpp = vppBits(chipKindInfo(kind).vpp);
    programmer.cardIdle();
    EXPECT_TRUE(programmer.detectCard());
  }
  const Chip& chip() const { return *card.chip(); }
  // A cell that takes at least `pulses` pulses.
  std::uint32_t slowCell(unsigned pulses) const {
    for (std::uint32_t cell = 0; cell < chip().info().size; ++cell) {
      if (chip().pulsesNeeded(cell) >= pulses) return cell;
    }
    ADD_FAILURE() << "no cell takes " << pulses << " pulses";
    return 0;
  }

  portio::VirtualClock clock;
  EmulatedCard card;
  TestProgrammer programmer;
};

TEST(Programming, EveryKindProgramsThroughItsSequenceWithoutAWarning) {
  for (const ChipKindInfo& info : allChipKinds()) {
    Bench bench(info.kind);
    bench.programmer.powerUp(info.size % 3 ? 5 : 6);
    const std::uint32_t slow = bench.slowCell(5);
    for (auto [address, value] : {std::pair{0u, 0x00}, {info.size - 1, 0xA5}, {slow, 0x3C}}) {
      EXPECT_EQ(bench.programmer.programChipByte(address, value), ProgramResult::Ok)
          << info.name << " at " << address;
      EXPECT_EQ(bench.chip().image()[address], value) << info.name;
      EXPECT_EQ(bench.programmer.readChipByte(address), value) << info.name;
    }
    if (info.kind != ChipKind::k8755A) {
      EXPECT_EQ(bench.programmer.pulsesGiven, bench.chip().pulsesNeeded(slow)) << info.name;
    }
    bench.programmer.cardIdle();
    bench.card.finish();
    EXPECT_TRUE(bench.card.warnings().empty())
        << info.name << ": " << bench.card.warnings().front().text;
    EXPECT_FALSE(bench.chip().damaged()) << info.name;
  }
}

TEST(Programming, TheOverprogramPulseOfThe2716IsThreeTimesThePulsesNeeded) {
  Bench bench(ChipKind::k2716);
  bench.programmer.powerUp(5);
  const std::uint32_t slow = bench.slowCell(3);
  const unsigned n = bench.chip().pulsesNeeded(slow);
  ASSERT_EQ(bench.programmer.programChipByte(slow, 0x12), ProgramResult::Ok);
  const std::vector<PulseRecord>& pulses = bench.card.pulses();
  ASSERT_EQ(pulses.size(), n + 1);
  for (unsigned i = 0; i < n; ++i) EXPECT_EQ(pulses[i].widthMicros, 1000);
  EXPECT_EQ(pulses.back().widthMicros, 3000 * n);
  EXPECT_EQ(pulses.back().effect, PulseEffect::Applied);
  EXPECT_EQ(pulses.back().address, slow);
  EXPECT_EQ(pulses.back().vpp, Vpp::V25);
}

TEST(Programming, OnlyOneBitsTurnToZero) {
  std::vector<std::uint8_t> image(0x2000, 0xFF);
  image[0x10] = 0xF0;
  image[0x11] = 0x00;
  Bench bench(ChipKind::k2764, image);
  bench.programmer.powerUp(5);
  EXPECT_EQ(bench.programmer.programChipByte(0x10, 0x0F), ProgramResult::BitsBlocked);
  EXPECT_EQ(bench.programmer.pulsesGiven, 25u);
  EXPECT_EQ(bench.chip().image()[0x10], 0x00);  // the 0 bits of the value did arrive
  EXPECT_EQ(bench.programmer.programChipByte(0x11, 0xFF), ProgramResult::BitsBlocked);
  EXPECT_EQ(bench.chip().image()[0x11], 0x00);
  EXPECT_EQ(bench.programmer.readChipByte(0x11), 0x00);
}

TEST(Programming, AWrongPulseLineOrVoltageLeavesTheChipUnchanged) {
  struct Case {
    const char* name;
    ChipKind kind;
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
    bench.programmer.pulseLine = c.line;
    bench.programmer.vpp = vppBits(c.vpp);
    bench.programmer.powerUp(5);
    EXPECT_EQ(bench.programmer.programChipByte(0x5A, 0x00), ProgramResult::NotVerified) << c.name;
    EXPECT_EQ(bench.chip().image(), std::vector<std::uint8_t>(imageSize(c.kind), 0xFF)) << c.name;
    EXPECT_FALSE(bench.chip().modified()) << c.name;
  }
}

TEST(Programming, DataNotDrivenOrNoSupplyProgramNothing) {
  Bench bench(ChipKind::k2764);
  bench.programmer.powerUp(5);
  bench.programmer.latchAddress(0x20);
  // The 2764 pulse with PortB left an input.
  TestProgrammer& p = bench.programmer;
  p.setControlBits(0x80);
  p.setPortCBits(0x28);
  p.setControlBits(vppBits(Vpp::V21));
  p.setPortCBits(0x40);
  p.clearControlBits(0x80);
  p.clearPortCBits(0x20);
  bench.clock.delay(1);
  p.setPortCBits(0x20);
  p.clearPortCBits(0x40);
  ASSERT_EQ(bench.card.pulses().size(), 1u);
  EXPECT_EQ(bench.card.pulses()[0].effect, PulseEffect::DataNotDriven);

  CardFaults dead;
  dead.vccDead = true;
  Bench unpowered(ChipKind::k2764, {}, dead);
  unpowered.programmer.powerUp(5);
  unpowered.programmer.programChipByte(0x20, 0x00);
  EXPECT_EQ(unpowered.card.pulses().front().effect, PulseEffect::NoVcc);
  EXPECT_FALSE(unpowered.chip().modified());
}

TEST(Programming, AHigherVoltageProgramsButDamagesTheChip) {
  Bench bench(ChipKind::k2764A);
  bench.programmer.vpp = vppBits(Vpp::V21);
  bench.programmer.powerUp(5);
  EXPECT_EQ(bench.programmer.programChipByte(0x100, 0x42), ProgramResult::Ok);
  EXPECT_TRUE(bench.chip().damaged());
  ASSERT_EQ(bench.card.warnings().size(), 1u);  // once, not at every pulse
  EXPECT_EQ(bench.card.warnings()[0].kind, WarningKind::OverVoltage);
  EXPECT_NE(bench.card.warnings()[0].text.find("2764A"), std::string::npos);
}

TEST(Programming, SlowWeakAndStuckCells) {
  CardFaults faults;
  faults.weakCells = {0x40};
  faults.stuckCells = {0x41};
  Bench bench(ChipKind::k27256, {}, faults, 7);
  bench.programmer.powerUp(5);
  const std::uint32_t slow = bench.slowCell(9);
  EXPECT_EQ(bench.programmer.programChipByte(slow, 0x81), ProgramResult::Ok);
  EXPECT_EQ(bench.programmer.pulsesGiven, bench.chip().pulsesNeeded(slow));
  EXPECT_EQ(bench.programmer.programChipByte(0x40, 0x81), ProgramResult::NotVerified);
  EXPECT_EQ(bench.programmer.pulsesGiven, 25u);
  EXPECT_EQ(bench.chip().image()[0x40], 0xFF);
  EXPECT_EQ(bench.programmer.readChipByte(0x41), 0x00);
  EXPECT_EQ(bench.programmer.programChipByte(0x41, 0x81), ProgramResult::BitsBlocked);
}

TEST(Programming, TheSeedDecidesWhichCellsAreSlow) {
  const Chip one(ChipKind::k271001, {}, 1);
  const Chip two(ChipKind::k271001, {}, 2);
  unsigned firstPulse = 0, differ = 0, most = 0;
  for (std::uint32_t cell = 0; cell < 0x20000; ++cell) {
    const unsigned n = one.pulsesNeeded(cell);
    firstPulse += n == 1;
    differ += n != two.pulsesNeeded(cell);
    most = std::max(most, n);
  }
  EXPECT_GT(firstPulse, 0x20000 * 85 / 100);
  EXPECT_LT(firstPulse, 0x20000 * 95 / 100);
  EXPECT_GT(differ, 0x20000 / 20);
  EXPECT_EQ(most, 25u);
}

TEST(Programming, TheLockedA8751ReadsAllOnes) {
  std::vector<std::uint8_t> image(imageSize(ChipKind::k8751), 0xFF);
  image[0x123] = 0x12;
  Bench bench(ChipKind::k8751, image);
  bench.programmer.powerUp(5);
  EXPECT_EQ(bench.programmer.readChipByte(0x123), 0x12);
  bench.programmer.programChipByte(k8751LockAddress, 0x00);
  EXPECT_TRUE(bench.chip().locked());
  EXPECT_EQ(bench.chip().image()[k8751LockAddress], 0x00);
  for (std::uint32_t address : {0x000u, 0x123u, 0xFFFu}) {
    EXPECT_EQ(bench.programmer.readChipByte(address), 0xFF) << address;
  }
  EXPECT_EQ(bench.programmer.programChipByte(0x200, 0x00), ProgramResult::NotVerified);
  EXPECT_EQ(bench.card.pulses().back().effect, PulseEffect::Locked);
  EXPECT_EQ(bench.chip().image()[0x200], 0xFF);
  bench.programmer.cardIdle();
  bench.card.finish();
  EXPECT_TRUE(bench.card.warnings().empty());
  // A locked chip keeps its lock in its image.
  const Chip again(ChipKind::k8751, bench.chip().image(), 1);
  EXPECT_TRUE(again.locked());
}

TEST(Programming, The8755ATakesOneFullCycle) {
  Bench bench(ChipKind::k8755A);
  bench.programmer.powerUp(5);
  EXPECT_EQ(bench.programmer.programChipByte(0x7FF, 0x5A), ProgramResult::Ok);
  ASSERT_EQ(bench.card.pulses().size(), 1u);
  EXPECT_EQ(bench.card.pulses()[0].widthMicros, 50000);
  EXPECT_EQ(bench.card.pulses()[0].address, 0x7FFu);
  bench.programmer.cycleMs = 10;
  EXPECT_EQ(bench.programmer.programChipByte(0x400, 0x5A), ProgramResult::NotVerified);
  EXPECT_EQ(bench.chip().image()[0x400], 0xFF);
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
         b.programmer.powerUp(5);
         b.programmer.clearControlBits(0x18);
         b.programmer.setControlBits(vppBits(Vpp::V21));
         b.programmer.setPortCBits(0x40);
       },
       WarningKind::VppWithoutVcc},
      {"outputs on under the programming voltage",
       [](Bench& b) {
         b.programmer.powerUp(5);
         b.programmer.clearPortCBits(0x08);
         b.programmer.setControlBits(vppBits(Vpp::V21));
         b.programmer.setPortCBits(0x40);
       },
       WarningKind::OutputsOnUnderVpp},
      {"a 150 ms pulse",
       [](Bench& b) {
         b.programmer.powerUp(5);
         b.programmer.latchAddress(0x10);
         b.programmer.programPulse(150, 0x00);
       },
       WarningKind::LongPulse},
      {"Vcc left on", [](Bench& b) { b.programmer.powerUp(5); }, WarningKind::LeftPowered},
      {"a chip pulled under Vcc",
       [](Bench& b) {
         b.programmer.powerUp(5);
         b.card.takeChipOut();
       },
       WarningKind::ChipChangedPowered},
      {"a chip pushed in under Vcc",
       [](Bench& b) {
         std::optional<Chip> chip = b.card.takeChipOut();
         b.programmer.powerUp(5);
         b.card.putChipIn(std::move(*chip));
       },
       WarningKind::ChipChangedPowered},
  };
  for (const Case& c : cases) {
    Bench bench(ChipKind::k2764);
    c.run(bench);
    bench.card.finish();
    ASSERT_FALSE(bench.card.warnings().empty()) << c.name;
    EXPECT_EQ(bench.card.warnings().front().kind, c.expected) << c.name;
  }
}

TEST(Programming, EveryChipPutInHasTheCardsCellFaultsAndAQuietChangeOnAnIdleCard) {
  CardFaults faults;
  faults.weakCells = {0x0100};
  faults.stuckCells = {0x0200};
  Bench bench(ChipKind::k2764, {}, faults);
  ASSERT_TRUE(bench.card.takeChipOut());
  EXPECT_EQ(bench.card.chip(), nullptr);
  bench.card.putChipIn(Chip(ChipKind::k2764, {}, 1));
  bench.programmer.powerUp(5);
  EXPECT_EQ(bench.programmer.readChipByte(0x0200), 0x00);  // stuck in the new chip too
  EXPECT_EQ(bench.programmer.programChipByte(0x0100, 0x00), ProgramResult::NotVerified);
  EXPECT_EQ(bench.programmer.programChipByte(0x0101, 0x00), ProgramResult::Ok);
  bench.programmer.cardIdle();
  bench.card.finish();
  EXPECT_TRUE(bench.card.warnings().empty()) << bench.card.warnings().front().text;
}

}  // namespace
}  // namespace q19::cardsim
