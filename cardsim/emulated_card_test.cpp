// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/emulated_card.h"

#include <gtest/gtest.h>

#include "cardsim/test_programmer.h"

namespace q19::cardsim {
namespace {

using portio::kPortA;
using portio::kPortB;
using portio::kPortC;
using portio::kPortControl;
using testing::TestProgrammer;

// Every cell different from its neighbours; the 8751's lock cell left erased.
std::vector<std::uint8_t> Pattern(ChipKind kind) {
  std::vector<std::uint8_t> bytes(ImageSize(kind), 0xFF);
  for (std::size_t i = 0; i < KindInfo(kind).size; ++i) {
    bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8) ^ (i >> 16) ^ 0x5A);
  }
  return bytes;
}

TEST(EmulatedCard, LatchesLoadOnTheRisingEdgeOfTheirStrobes) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, std::nullopt);
  card.Out(kPortControl, 0x80);
  card.Out(kPortA, 0x5A);
  card.Out(kPortC, 0x01);
  EXPECT_EQ(card.Lines().addressLow, 0x5A);
  card.Out(kPortA, 0x11);  // strobe still high: no edge, no load
  card.Out(kPortC, 0x01);
  EXPECT_EQ(card.Lines().addressLow, 0x5A);
  card.Out(kPortC, 0x06);  // low strobe falls, the other two rise at once
  EXPECT_EQ(card.Lines().addressLow, 0x5A);
  EXPECT_EQ(card.Lines().addressHigh, 0x11);
  EXPECT_EQ(card.Lines().control, 0x11);
  card.Out(kPortA, 0x8B);
  card.Out(kPortControl, 0x80);  // the mode word drops the strobes: a falling edge only
  EXPECT_EQ(card.Lines().control, 0x11);
  card.Out(kPortControl, 0x05);  // bit set: PortC bit 2 rises
  EXPECT_EQ(card.Lines().control, 0x00);  // PortA was cleared by the mode word
  card.Out(kPortA, 0x8B);
  card.Out(kPortControl, 0x04);
  card.Out(kPortControl, 0x05);
  EXPECT_EQ(card.Lines().control, 0x8B);
  EXPECT_EQ(card.Lines().addressHigh, 0x11);
}

TEST(EmulatedCard, StrobesStayQuietWhilePortCIsAnInput) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, std::nullopt);
  card.Out(kPortC, 0xFF);  // written while an input: held in the latch, not driven
  EXPECT_EQ(card.Lines().portC, 0x00);
  card.Out(kPortControl, 0x82);  // becomes an output with its latch cleared
  EXPECT_EQ(card.Lines().control, 0x00);
  EXPECT_EQ(card.Lines().addressLow, 0x00);
}

TEST(EmulatedCard, LinesAsTheCardShowsThem) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k2764, {}, 1));
  EXPECT_EQ(card.In(kPortC) & 0xA0, 0x00);  // after reset: all inputs
  EXPECT_EQ(card.In(kPortB), 0x00);         // Vcc off
  card.Out(kPortControl, 0x82);
  card.Out(kPortA, 0x0B);                   // socket code 3, Vcc on, chip selected
  card.Out(kPortC, 0x0C);
  card.Out(kPortC, 0x08);                   // outputs off
  EXPECT_EQ(card.In(kPortB), 0xFF);         // nothing drives: the pull-ups
  EXPECT_EQ(card.In(kPortControl), 0xFF);
  EXPECT_EQ(card.In(0x378), 0xFF);          // not the card's
}

TEST(EmulatedCard, EveryKindReadsThroughItsOwnSequence) {
  for (const ChipKindInfo& info : AllChipKinds()) {
    portio::VirtualClock clock;
    EmulatedCard card(clock, Chip(info.kind, Pattern(info.kind), 1));
    card.KeepPulses();
    TestProgrammer programmer(card, clock, info.kind);
    programmer.CardIdle();
    ASSERT_TRUE(programmer.DetectCard()) << info.name;
    programmer.PowerUp(5);
    const std::vector<std::uint8_t> expected = Pattern(info.kind);
    for (std::uint32_t address : {0u, 0x123u, info.size / 2 + 0x45, info.size - 1}) {
      address &= info.size - 1;
      EXPECT_EQ(programmer.ReadChipByte(address), expected[address])
          << info.name << " at " << address;
    }
    programmer.CardIdle();
    EXPECT_TRUE(card.Warnings().empty()) << info.name;
    EXPECT_TRUE(card.Pulses().empty()) << info.name;
  }
}

TEST(EmulatedCard, AChipAnswersOnlyToItsSocketCodeWithVccOn) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k2764, Pattern(ChipKind::k2764), 1));
  TestProgrammer as27256(card, clock, ChipKind::k27256);  // socket code 4
  as27256.CardIdle();
  as27256.PowerUp(5);
  EXPECT_EQ(as27256.ReadChipByte(0x10), 0xFF);

  TestProgrammer as2764(card, clock, ChipKind::k2764);
  as2764.CardIdle();
  as2764.PowerUp(5);
  as2764.ClearControlBits(0x08);  // Vcc off: the unpowered data lines read 0
  EXPECT_EQ(as2764.ReadChipByte(0x10), 0x00);
}

TEST(EmulatedCard, The271001TakesAddressLine16) {
  portio::VirtualClock clock;
  std::vector<std::uint8_t> image(0x20000, 0xFF);
  image[0x00345] = 0x11;
  image[0x10345] = 0x22;
  EmulatedCard card(clock, Chip(ChipKind::k271001, image, 1));
  TestProgrammer programmer(card, clock, ChipKind::k271001);
  programmer.CardIdle();
  programmer.PowerUp(5);
  EXPECT_EQ(programmer.ReadChipByte(0x10345), 0x22);
  EXPECT_EQ(card.Lines().portC & kAddressLine16, kAddressLine16);
  EXPECT_EQ(programmer.ReadChipByte(0x00345), 0x11);
  EXPECT_EQ(card.Lines().portC & kAddressLine16, 0);
}

TEST(EmulatedCard, The8755AReadAsA2764GivesAnotherByte) {
  // Both take socket code 3, but the 8755A takes its address from the multiplexed bus.
  portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k8755A, Pattern(ChipKind::k8755A), 1));
  TestProgrammer as2764(card, clock, ChipKind::k2764);
  as2764.CardIdle();
  as2764.PowerUp(5);
  const std::vector<std::uint8_t> expected = Pattern(ChipKind::k8755A);
  int same = 0;
  for (std::uint32_t address = 0x100; address < 0x140; ++address) {
    same += as2764.ReadChipByte(address) == expected[address];
  }
  EXPECT_LT(same, 8);
}

TEST(EmulatedCard, NoCardReadsAllOnes) {
  portio::VirtualClock clock;
  CardFaults faults;
  faults.noCard = true;
  EmulatedCard card(clock, Chip(ChipKind::k2764, {}, 1), faults);
  TestProgrammer programmer(card, clock, ChipKind::k2764);
  EXPECT_FALSE(programmer.DetectCard());
  card.Out(kPortControl, 0x80);
  for (std::uint16_t port : {kPortA, kPortB, kPortC, kPortControl}) EXPECT_EQ(card.In(port), 0xFF);
}

}  // namespace
}  // namespace q19::cardsim
