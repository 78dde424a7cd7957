// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/card_ports.h"
#include "kestrel/kit/engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "kestrel/kit/kestrel_test_support.h"

namespace q19::kestrel {
namespace {

using namespace chipio;  // these tests are of the engine's port and chip operations

using portio::PortAccess;
using portio::PortDirection;
using testing::TestKestrel;
using testing::TestSetup;

// Checks the engine's card operations by the port accesses they make and by their effect on a
// simulated card and chip. The bus records each access; OutputsOnce and AccessesOnce fold that
// record into a list without repeats and fail when an access does not come twice in a row. Most
// tests call CardIdle, then PowerUp, then the operation under test, since later steps build on the
// control and PortC values those two leave behind. Where only one operation matters, the length of
// the record is noted first and the comparison starts from there.
struct Out {
  std::uint16_t port;
  std::uint8_t value;
  friend bool operator==(const Out&, const Out&) = default;
};
std::ostream& operator<<(std::ostream& os, const Out& o) {
  return os << std::hex << o.port << ":" << static_cast<int>(o.value);
}

constexpr std::uint16_t A = portio::kPortA, C = portio::kPortC, M = portio::kPortControl;

// The outputs recorded since `from`, each checked to come twice in a row, listed once.
std::vector<Out> OutputsOnce(const portio::RecordingPortBus& bus, std::size_t from = 0) {
  std::vector<Out> once;
  const auto& all = bus.Accesses();
  // Steps by pairs. Inputs are checked for doubling too but are not listed, and their two values
  // may differ; only an output must repeat its value.
  for (std::size_t i = from; i < all.size(); i += 2) {
    EXPECT_LT(i + 1, all.size()) << "an access that is not doubled at " << i;
    if (i + 1 >= all.size()) break;
    const PortAccess& a = all[i];
    const PortAccess& b = all[i + 1];
    EXPECT_TRUE(a.port == b.port && a.direction == b.direction) << "not doubled at " << i;
    if (a.direction == PortDirection::Out) {
      EXPECT_EQ(a.value, b.value) << i;
      once.push_back({a.port, a.value});
    }
  }
  return once;
}

// ControlLatch load of `value` with PortC at `portC` between strobes.
void Latch(std::vector<Out>& v, std::uint8_t value, std::uint8_t portC) {
  // A latch loads in three outputs: the value on port A, then bit 2 of PortC up and down again.
  // portC must have that bit clear, or the + 4 would carry. With 0x28 the strobe is 0x2C, then
  // 0x28.
  v.insert(v.end(), {{A, value}, {C, static_cast<std::uint8_t>(portC + 4)}, {C, portC}});
}

TEST(CardPorts, IdleThenPowerUpFor2764GivesTheListedSequence) {
  TestKestrel k(TestSetup().Chip(Chip2764, cardsim::ChipKind::k2764));
  CardPorts& card = k.ctx.card;
  card.CardIdle();
  card.PowerUp(5);
  std::vector<Out> expected;
  Latch(expected, 0x00, 0x08);  // Vcc bits cleared
  // Port A holds 0 while three strobes rise in turn: 0x04 for the control latch, 0x02 for the high
  // address byte and 0x01 for the low one.
  expected.insert(expected.end(), {{M, 0x82}, {A, 0}, {C, 0x04}, {A, 0}, {C, 0x02}, {A, 0}, {C, 0x01}, {C, 0x00}});
  // PowerUp's part starts here: it sets the mode and writes PortC before it loads a latch.
  expected.insert(expected.end(), {{M, 0x82}, {C, 0x08}});
  Latch(expected, 0x03, 0x08);  // socket code
  Latch(expected, 0x03, 0x08);  // 6 V bit cleared
  Latch(expected, 0x0B, 0x08);  // Vcc on
  expected.push_back({C, 0x28});
  Latch(expected, 0x0B, 0x28);  // chip selected
  EXPECT_EQ(OutputsOnce(k.bus), expected);
  EXPECT_EQ(k.card.Lines().control, 0x0B);
  EXPECT_EQ(k.card.Lines().portC, 0x28);
  EXPECT_EQ(k.Screen().RowText(24).substr(0, 8), " +5v ON ");
  EXPECT_EQ(k.Screen().Cell(24, 1).attr, 0xCF);
  EXPECT_EQ(k.console.VirtualClock().TotalDelayMs(), 20);

  card.CardIdle();
  EXPECT_EQ(k.Screen().Cell(24, 1), (textui::Cell{0xB1, 0x13}));
  EXPECT_EQ(k.card.Lines().control, 0x00);
  EXPECT_EQ(k.card.Lines().portC, 0x00);
  // After CardIdle the PortC image and the lines differ: the lines are all 0, while the image
  // holds 0x08, the value PowerUp puts out right after the mode. Code that needs the real state of
  // the lines cannot take it from the image here.
  EXPECT_EQ(card.PortCImage(), 0x08);
  EXPECT_EQ(card.ControlImage(), 0x00);
}

TEST(CardPorts, SixVoltsSetBothSupplyBits) {
  TestKestrel k;
  k.ctx.card.CardIdle();
  k.ctx.card.PowerUp(6);
  // 0x1B is the 0x0B of a 5 V power-up plus the 6 V bit, 0x10.
  EXPECT_EQ(k.card.Lines().control, 0x1B);
  EXPECT_EQ(k.Screen().RowText(24).substr(0, 8), " +6v ON ");
}

TEST(CardPorts, AddressBit16IsSetOnlyFrom0x10000) {
  TestKestrel k(TestSetup().Chip(Chip271001, cardsim::ChipKind::k271001));
  CardPorts& card = k.ctx.card;
  card.CardIdle();
  card.PowerUp(5);
  // The order matters: 0xFFFF after 0x1FFFF shows that bit 16 is cleared again, and 0x12345 after
  // 0 shows that it comes back.
  for (std::int32_t address : {0x10000, 0x1FFFF, 0xFFFF, 0x0, 0x12345}) {
    card.LatchAddress(address);
    EXPECT_EQ((card.PortCImage() & AddressLine16) != 0, address >= 0x10000) << address;
    EXPECT_EQ(k.card.Lines().Address(), static_cast<std::uint32_t>(address)) << address;
    EXPECT_FALSE(k.card.Lines().ChipEnableHigh());
  }
}

TEST(CardPorts, ReadsWhatTheChipHolds) {
  struct Case {
    std::uint8_t chip;
    cardsim::ChipKind kind;
    std::int32_t size;
  };
  for (const Case& c : {Case{Chip2716, cardsim::ChipKind::k2716, 0x800}, Case{Chip271001, cardsim::ChipKind::k271001, 0x20000},
                        Case{Chip8751, cardsim::ChipKind::k8751, 0x1000}, Case{Chip8755A, cardsim::ChipKind::k8755A, 0x800}}) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(c.size));
    // The i >> 8 term makes neighbouring 256-byte pages differ. With i * 7 alone, bytes 0 and
    // 0x100 would both be 0, since 0x700 has a low byte of 0, and a wrong high address byte could
    // go unseen; with it they are 0 and 1.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    TestKestrel k(TestSetup().Chip(c.chip, c.kind).Contents(image));
    CardPorts& card = k.ctx.card;
    card.CardIdle();
    card.PowerUp(5);
    for (std::int32_t a : {0, 1, 0xFF, 0x100, c.size / 2 + 3, c.size - 1})
      EXPECT_EQ(card.ReadChipByte(a), image[static_cast<std::size_t>(a)]) << int(c.chip) << " at " << a;
    OutputsOnce(k.bus);  // every access doubled
  }
}

TEST(CardPorts, The8755AKeepsItsIdleLinesAndNeverUsesTheAddressLatches) {
  TestKestrel k(TestSetup().Chip(Chip8755A, cardsim::ChipKind::k8755A));
  CardPorts& card = k.ctx.card;
  card.CardIdle();
  EXPECT_EQ(card.PortCImage(), 0x00);
  EXPECT_EQ(card.ControlImage(), 0x80);
  card.PowerUp(5);
  EXPECT_EQ(k.card.Lines().portC, 0x00);
  EXPECT_EQ(k.card.Lines().control, 0x80 + 3 + 0x08);
  const std::size_t from = k.bus.Accesses().size();
  card.ReadChipByte(0x123);
  // Only the strobe of the high address latch is ruled out. Bit 0 of PortC does rise in an 8755A
  // read, as the O(C, 0x09) in its sequence further down shows.
  for (const Out& o : OutputsOnce(k.bus, from)) EXPECT_FALSE(o.port == C && (o.value & StrobeAddressHigh)) << o;
}

TEST(CardPorts, SettingABitAlreadySetStillReloadsTheLatch) {
  TestKestrel k;
  CardPorts& card = k.ctx.card;
  card.CardIdle();
  card.PowerUp(5);
  // Marks the end of the set-up, so that only what SetControlBits sends is compared. PowerUp
  // already left 0x0B in the latch, and 0x0B is loaded once more.
  const std::size_t from = k.bus.Accesses().size();
  card.SetControlBits(VccOnBit);
  std::vector<Out> expected;
  Latch(expected, 0x0B, 0x28);
  EXPECT_EQ(OutputsOnce(k.bus, from), expected);
}

TEST(CardPorts, DetectCardAnswersOnlyForACard) {
  for (bool present : {true, false}) {
    TestKestrel k(present ? TestSetup() : TestSetup().NoCard());
    EXPECT_EQ(k.ctx.card.DetectCard(), present);
    // With or without a card, the first output turns the ports to inputs, before a line is driven.
    EXPECT_EQ(k.bus.Accesses().front().value, ModeAllInput);
  }
}

// A bus whose PortC probes right but whose data bus does not read 0 when idle.
class BusyDataBus final : public portio::PortBus {
 public:
  std::uint8_t In(std::uint16_t port) override { return port == portio::kPortB ? 0x55 : 0x00; }
  void Out(std::uint16_t, std::uint8_t) override {}
};

TEST(CardPorts, DetectCardRefusesADataBusThatIsNotZeroWhenIdle) {
  testing::ProbeConsole console(true);
  BusyDataBus bus;
  KestrelContext ctx(console, bus, RunOptions{});
  EXPECT_FALSE(ctx.card.DetectCard());
}

TEST(CardPorts, ProgramPulsesTakeTheirLengthOnTheChosenLine) {
  struct Case {
    std::uint8_t chip;
    cardsim::ChipKind kind;
    std::uint8_t vppIndex;
    std::uint8_t levelBits;
  };
  // The level bits do not rise with the index: 0 gives 0x40, 1 gives 0x20 and 2 gives 0x60.
  for (const Case& c : {Case{Chip2716, cardsim::ChipKind::k2716, 2, 0x60}, Case{Chip27256, cardsim::ChipKind::k27256, 0, 0x40},
                        Case{Chip2764, cardsim::ChipKind::k2764, 1, 0x20}}) {
    TestKestrel k(TestSetup().Chip(c.chip, c.kind));
    SetVppIndex(k.ctx, c.vppIndex);
    CardPorts& card = k.ctx.card;
    card.CardIdle();
    card.PowerUp(5);
    card.LatchAddress(0x10);
    // Each round reads before it pulses, so the pulses stop once the byte reads 0x3C; 30 is the
    // bound if it never does.
    for (int i = 0; i < 30 && card.ReadBackByte() != 0x3C; ++i) card.ProgramPulse(1, 0x3C);
    EXPECT_EQ(card.ReadChipByte(0x10), 0x3C) << int(c.chip);
    EXPECT_EQ(card.ControlImage() & VppLevelMask, c.levelBits) << int(c.chip);  // kept after the pulse
    EXPECT_FALSE(k.card.Lines().VppSwitchOn());
    ASSERT_FALSE(k.card.Pulses().empty());
    EXPECT_EQ(k.card.Pulses().front().widthMicros, 1000) << int(c.chip);
    EXPECT_EQ(k.card.Pulses().front().effect, cardsim::PulseEffect::Applied) << int(c.chip);
  }
}

TEST(CardPorts, The8755AProgramsInOneFiftyMillisecondCycle) {
  TestKestrel k(TestSetup().Chip(Chip8755A, cardsim::ChipKind::k8755A));
  SetVppIndex(k.ctx, 2);  // 25 V
  CardPorts& card = k.ctx.card;
  card.CardIdle();
  card.PowerUp(5);
  // One call takes both address and data, with no LatchAddress before it. The read of 0x7A4 below
  // checks that the neighbouring byte stays erased.
  card.ProgramCycle8755(0x7A5, 0x42);
  ASSERT_EQ(k.card.Pulses().size(), 1u);
  EXPECT_EQ(k.card.Pulses().front().widthMicros, 50000);
  EXPECT_EQ(k.card.Pulses().front().address, 0x7A5u);
  EXPECT_EQ(k.card.Pulses().front().effect, cardsim::PulseEffect::Applied);
  EXPECT_EQ(card.ReadChipByte(0x7A5), 0x42);
  EXPECT_EQ(card.ReadChipByte(0x7A4), 0xFF);
  OutputsOnce(k.bus);
}

// Every access since `from`, each checked to come twice in a row, listed once; an input
// is listed with the value 0.
std::vector<PortAccess> AccessesOnce(const portio::RecordingPortBus& bus, std::size_t from) {
  std::vector<PortAccess> once;
  const auto& all = bus.Accesses();
  for (std::size_t n = from; n < all.size(); n += 2) {
    EXPECT_LT(n + 1, all.size()) << "an access that is not doubled at " << n;
    if (n + 1 >= all.size()) break;
    const PortAccess& a = all[n];
    const PortAccess& b = all[n + 1];
    const bool out = a.direction == PortDirection::Out;
    EXPECT_TRUE(a.port == b.port && a.direction == b.direction && (!out || a.value == b.value))
        << "not doubled at " << n;
    // The first field and an input's value are set to 0, as in O() and I(), so that the comparison
    // rests on order, port, direction and output values alone.
    once.push_back({0, a.port, a.direction, out ? a.value : std::uint8_t{0}});
  }
  return once;
}

constexpr std::uint16_t B = portio::kPortB;
constexpr PortAccess O(std::uint16_t port, std::uint8_t value) { return {0, port, PortDirection::Out, value}; }
constexpr PortAccess I(std::uint16_t port) { return {0, port, PortDirection::In, 0}; }

// Gives one line of text for each access, so a failed comparison shows where two sequences part.
std::string Describe(const std::vector<PortAccess>& list) {
  std::string text;
  for (const PortAccess& a : list) text += portio::FormatTraceLine(a) + "\n";
  return text;
}

// A chip without a case of its own is simulated as a 2764, so another chip added to the sequences
// below needs a case here first.
cardsim::ChipKind KindOf(std::uint8_t chip) {
  switch (chip) {
    case Chip2716: return cardsim::ChipKind::k2716;
    case Chip27256: return cardsim::ChipKind::k27256;
    case Chip271001: return cardsim::ChipKind::k271001;
    case Chip8755A: return cardsim::ChipKind::k8755A;
    default: return cardsim::ChipKind::k2764;
  }
}

// The byte primitives, access by access after CardIdle and PowerUp(5).
TEST(CardPorts, BytePrimitivesGiveTheirExactSequences) {
  struct Case {
    const char* what;
    std::uint8_t chip;
    std::uint8_t vppIndex;
    void (*run)(CardPorts&);
    std::vector<PortAccess> expected;
  };
  // In the 2764 read, 0x8B is the powered control value 0x0B plus 0x80, which deselects the chip
  // while the address changes. 0x1234 goes out as 0x34 with strobe 0x01 and 0x12 with strobe 0x02.
  // PortC then drops from 0x28 to 0x20 just for the input from port B. For 0x1ABCD, address bit 16
  // is 0x80 in PortC: it appears as the high strobe falls, 0x2A to 0xA8, and stays. The 8755A gets
  // its address differently, A5 on port B and 07 on port A.
  const std::vector<Case> cases = {
      {"2764 read", Chip2764, 0, [](CardPorts& c) { c.ReadChipByte(0x1234); },
       {O(A, 0x8B), O(C, 0x2C), O(C, 0x28),  // deselected
        O(A, 0x34), O(C, 0x29), O(C, 0x28), O(A, 0x12), O(C, 0x2A), O(C, 0x28),
        O(A, 0x0B), O(C, 0x2C), O(C, 0x28),  // selected
        O(C, 0x20), I(B), O(C, 0x28)}},
      {"271001 read above 64K", Chip271001, 0, [](CardPorts& c) { c.ReadChipByte(0x1ABCD); },
       {O(A, 0x8E), O(C, 0x2C), O(C, 0x28), O(A, 0xCD), O(C, 0x29), O(C, 0x28), O(A, 0xAB),
        O(C, 0x2A), O(C, 0xA8), O(A, 0x0E), O(C, 0xAC), O(C, 0xA8), O(C, 0xA0), I(B), O(C, 0xA8)}},
      {"8755A read", Chip8755A, 0, [](CardPorts& c) { c.ReadChipByte(0x7A5); },
       {O(M, 0x80), O(C, 0x08), O(B, 0xA5), O(A, 0x07), O(C, 0x09), O(C, 0x08), O(C, 0x00),
        O(M, 0x82), O(A, 0x0B), O(C, 0x04), O(C, 0x00), I(B), O(A, 0x8B), O(C, 0x04), O(C, 0x00)}},
      {"2764 pulse and read-back", Chip2764, 0,
       [](CardPorts& c) {
         // Port B turns to output (mode 0x80) and carries the data before Vpp, 0x40 in PortC, goes
         // on. The voltage level is latched before that too. The pulse itself is the step from
         // 0x68 to 0x48 and back. Vpp is off again, 0x28, before mode 0x82 makes port B an input
         // for the read-back.
         c.ProgramPulse(1, 0x3C);
         // No address strobe (0x29 or 0x2A) appears in this part: the byte is read at the address
         // the latches still hold.
         c.ReadBackByte();
       },
       {O(A, 0x8B), O(C, 0x2C), O(C, 0x28), O(M, 0x80), O(C, 0x28), O(C, 0x28), O(B, 0x3C),
        O(A, 0xCB), O(C, 0x2C), O(C, 0x28),  // 12.5 V level
        O(C, 0x68),                          // Vpp on
        O(A, 0x4B), O(C, 0x6C), O(C, 0x68), O(C, 0x48), O(C, 0x68), O(A, 0xCB), O(C, 0x6C), O(C, 0x68),
        O(C, 0x28), O(A, 0xCB), O(C, 0x2C), O(C, 0x28),
        O(M, 0x82), O(C, 0x28), O(A, 0x4B), O(C, 0x2C), O(C, 0x28), O(C, 0x20), I(B)}},
      {"2716 pulse", Chip2716, 2, [](CardPorts& c) { c.ProgramPulse(3, 0x3C); },
       {O(A, 0x89), O(C, 0x2C), O(C, 0x28), O(M, 0x80), O(C, 0x28), O(C, 0x28), O(B, 0x3C),
        O(A, 0xE9), O(C, 0x2C), O(C, 0x28), O(A, 0x69), O(C, 0x2C), O(C, 0x28), O(C, 0x68),
        O(A, 0xE9), O(C, 0x6C), O(C, 0x68), O(A, 0x69), O(C, 0x6C), O(C, 0x68),  // active high
        O(C, 0x28), O(A, 0xE9), O(C, 0x2C), O(C, 0x28)}},
      {"27256 pulse", Chip27256, 1, [](CardPorts& c) { c.ProgramPulse(1, 0x5A); },
       {O(A, 0x8C), O(C, 0x2C), O(C, 0x28), O(M, 0x80), O(C, 0x28), O(C, 0x28), O(B, 0x5A),
        O(A, 0xAC), O(C, 0x2C), O(C, 0x28), O(C, 0x68),
        O(A, 0x2C), O(C, 0x6C), O(C, 0x68), O(A, 0xAC), O(C, 0x6C), O(C, 0x68),  // active low
        O(C, 0x28), O(A, 0xAC), O(C, 0x2C), O(C, 0x28)}},
      {"8755A cycle", Chip8755A, 2, [](CardPorts& c) { c.ProgramCycle8755(0x7A5, 0x42); },
       {O(C, 0x00), O(C, 0x00), O(A, 0x8B), O(C, 0x04), O(C, 0x00), O(M, 0x80), O(C, 0x08),
        O(B, 0xA5), O(A, 0x07), O(C, 0x09), O(C, 0x08), O(C, 0x00), O(B, 0x42), O(C, 0x20),
        O(A, 0xEB), O(C, 0x24), O(C, 0x20), O(C, 0x60), O(C, 0x20), O(C, 0x00)}},
  };
  for (const Case& c : cases) {
    TestKestrel k(TestSetup().Chip(c.chip, KindOf(c.chip)));
    SetVppIndex(k.ctx, c.vppIndex);
    CardPorts& card = k.ctx.card;
    card.CardIdle();
    card.PowerUp(5);
    const std::size_t from = k.bus.Accesses().size();
    c.run(card);
    const std::vector<PortAccess> got = AccessesOnce(k.bus, from);
    EXPECT_EQ(Describe(got), Describe(c.expected)) << c.what;
  }
}

TEST(CardPorts, DetectCardProbesThenIdlesTwice) {
  TestKestrel k;
  ASSERT_TRUE(k.ctx.card.DetectCard());
  std::vector<PortAccess> idle = {O(A, 0x00), O(C, 0x0C), O(C, 0x08), O(M, 0x82), O(A, 0), O(C, 0x04),
                                  O(A, 0), O(C, 0x02), O(A, 0), O(C, 0x01), O(C, 0x00)};
  // All ports become inputs and are read once, then the card is idled. Only then is port B read
  // again, which is where a data bus that is not 0 is refused, and the card is idled a second
  // time.
  std::vector<PortAccess> expected = {O(M, 0x9B), I(A), I(B), I(C)};
  expected.insert(expected.end(), idle.begin(), idle.end());
  expected.push_back(I(B));
  expected.insert(expected.end(), idle.begin(), idle.end());
  EXPECT_EQ(Describe(AccessesOnce(k.bus, 0)), Describe(expected));
  // Accesses 0 and 1 are the doubled mode output and 2 is the first read of port A, so this
  // measures the wait between them.
  EXPECT_GE(k.bus.Accesses()[2].atMicros - k.bus.Accesses()[1].atMicros, 1000);  // settled 1 ms
}

}  // namespace
}  // namespace q19::kestrel
