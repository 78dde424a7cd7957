// SPDX-License-Identifier: GPL-3.0-or-later
// Socket pin levels through the voltage check's own sequence of card states.
#include "cardsim/pin_levels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cardsim/card_options.h"
#include "cardsim/emulated_card.h"
#include "cardsim/test_card_ops.h"

namespace q19::cardsim {
namespace {

using L = PinLevel;
using Ops = testing::TestCardOps;

// `pin` is the socket's own number, from 1. The array of levels starts at 0, so it is indexed with
// pin - 1.
struct Mark {
  int pin;
  PinLevel level;
};

// Steps build on each other: `run` changes the card as the step before left it, so they can't be
// reordered or run alone. `number` serves only the failure message.
struct Step {
  int number;
  std::function<void(Ops&, portio::PortBus&)> run;
  std::vector<Mark> marks;  // the levels the check expects after the step
};

// Set up a socket as the check does: reset, socket code, Vpp 12.5 V, Vcc 5 V.
void Socket(Ops& ops, std::uint8_t code) {
  // The reset drops whatever the previous socket code's steps left on, such as the OutputEnable
  // line raised in step 25, which step 26 expects low again.
  ops.ResetForCheck();
  ops.Socket(code);
  // 0x40 selects 12.5 V. The steps below also use 0x20 for 21 V and 0x60 for 25 V.
  ops.VppOn(0x40);
  ops.VccOn(5);
}

std::vector<Step> CheckSteps() {
  std::vector<Step> steps = {
      {1, [](Ops& o, portio::PortBus&) { o.ResetForCheck(); o.Socket(1); o.VccOn(5); o.VppOn(0x40); },
       {{28, L::LevelVcc5}, {30, L::LevelVcc5}, {32, L::LevelVcc5}, {1, L::LevelVpp12}, {25, L::LevelVpp12}}},
      {2, [](Ops& o, portio::PortBus&) { o.ResetForCheck(); o.Socket(1); o.VccOn(6); o.VppOn(0x20); },
       {{28, L::LevelVcc6}, {30, L::LevelVcc6}, {32, L::LevelVcc6}, {1, L::LevelVpp21}, {25, L::LevelVpp21}}},
      {3, [](Ops& o, portio::PortBus&) { o.ResetForCheck(); o.Socket(1); o.VccOn(6); o.VppOn(0x60); },
       {{28, L::LevelVcc6}, {1, L::LevelVpp25}, {25, L::LevelVpp25}}},
      {4,
       [](Ops& o, portio::PortBus& bus) {
         o.ResetForCheck();
         // PortB feeds the data pins of the empty socket. Zero here is what makes pins 13 and 21
         // read low.
         bus.Out(portio::kPortB, 0x00);
         o.Socket(1);
         o.VppOn(0x40);
         o.VccOn(5);
         // Address bit 7 alone is high. It is wired to pin 5, and bit 0 to pin 12, which must stay
         // low.
         o.Address(0x0080);
       },
       {{28, L::LevelVcc5}, {1, L::LevelVpp12}, {25, L::LevelVpp12}, {13, L::LevelLow}, {21, L::LevelLow},
        {5, L::LevelHigh}, {12, L::LevelLow}}},
  };
  // Steps 5 to 11: the high address bit walks down to bit 0, pins 6 to 12.
  for (int bit = 6; bit >= 0; --bit) {
    // Bit 6 makes step 5: pin 6 goes high and pin 5, high since step 4, must have dropped. Bit 0
    // makes step 11, with pin 12 high and pin 11 low. `bit` is captured by value because the step
    // runs long after the loop has ended.
    steps.push_back({11 - bit, [bit](Ops& o, portio::PortBus&) { o.Address(1u << bit); },
                     {{11 - bit, L::LevelLow}, {12 - bit, L::LevelHigh}}});
  }
  // Steps 12 to 19: a data bit walks up, pins 13 to 15 and 17 to 21.
  const int dataPins[] = {13, 14, 15, 17, 18, 19, 20, 21};
  for (int bit = 0; bit < 8; ++bit) {
    // Bit 3 makes step 15: PortB gets 0x08, so pin 17 is high and pin 15, the data line before it,
    // is low again. The table of pins jumps from 15 to 17 because pin 16 carries no signal.
    steps.push_back({12 + bit,
                     [bit](Ops& o, portio::PortBus& bus) {
                       // Step 11 left address bit 0 high. It is cleared here, since the first data
                       // step expects pin 12 low.
                       if (bit == 0) o.Address(0);
                       bus.Out(portio::kPortB, static_cast<std::uint8_t>(1u << bit));
                     },
                     {{dataPins[bit], L::LevelHigh}, {bit ? dataPins[bit - 1] : 12, L::LevelLow}}});
  }
  // Most steps drop the line raised before and raise another, and the marks check both, so a line
  // that sticks or a pair that is swapped shows up. Control bit 0x80 moves pin 22, PortC bit 0x08
  // moves pin 24, and PortC bit 0x20 moves pin 29 under code 3. For codes 2 and 5, bit 0x08 must
  // be high before pin 24 shows the programming voltage.
  const std::vector<Step> rest = {
      {20, [](Ops& o, portio::PortBus& bus) { bus.Out(portio::kPortB, 0); o.Address(0); o.SetControlBits(0x80); },
       {{21, L::LevelLow}, {22, L::LevelHigh}}},
      {21, [](Ops& o, portio::PortBus&) { o.ClearControlBits(0x80); o.Address(0x0400); },
       {{22, L::LevelLow}, {23, L::LevelHigh}}},
      {22, [](Ops& o, portio::PortBus&) { o.Address(0); o.SetPortCBits(0x08); },
       {{23, L::LevelLow}, {24, L::LevelHigh}}},
      {23, [](Ops& o, portio::PortBus&) { o.ClearPortCBits(0x08); o.Address(0x0200); },
       {{24, L::LevelLow}, {26, L::LevelHigh}}},
      {24, [](Ops& o, portio::PortBus&) { o.Address(0x0100); }, {{26, L::LevelLow}, {27, L::LevelHigh}}},
      {25, [](Ops& o, portio::PortBus&) { Socket(o, 2); o.SetPortCBits(0x08); o.Address(0x0800); },
       {{25, L::LevelHigh}, {24, L::LevelVpp12}, {28, L::LevelVcc5}, {1, L::LevelVpp12}}},
      {26, [](Ops& o, portio::PortBus&) { Socket(o, 3); o.Address(0x1000); },
       {{28, L::LevelLow}, {24, L::LevelLow}, {25, L::LevelLow}, {3, L::LevelVpp12}, {4, L::LevelHigh},
        {30, L::LevelVcc5}, {32, L::LevelVcc5}, {1, L::LevelVpp12}}},
      {27, [](Ops& o, portio::PortBus&) { o.Address(0); o.SetPortCBits(0x08); },
       {{4, L::LevelLow}, {24, L::LevelHigh}}},
      {28, [](Ops& o, portio::PortBus&) { o.ClearPortCBits(0x08); o.Address(0x0800); },
       {{24, L::LevelLow}, {25, L::LevelHigh}}},
      {29, [](Ops& o, portio::PortBus&) { o.Address(0x2000); }, {{25, L::LevelLow}, {28, L::LevelHigh}}},
      {30, [](Ops& o, portio::PortBus&) { o.Address(0); o.SetPortCBits(0x20); },
       {{28, L::LevelLow}, {29, L::LevelHigh}}},
      {31, [](Ops& o, portio::PortBus&) { o.ClearPortCBits(0x20); Socket(o, 4); o.Address(0x0800); },
       {{29, L::LevelLow}, {25, L::LevelHigh}, {3, L::LevelVpp12}}},
      {32, [](Ops& o, portio::PortBus&) { o.Address(0x2000); }, {{25, L::LevelLow}, {28, L::LevelHigh}}},
      {33, [](Ops& o, portio::PortBus&) { o.Address(0x4000); }, {{28, L::LevelLow}, {29, L::LevelHigh}}},
      {34, [](Ops& o, portio::PortBus&) { Socket(o, 5); o.SetPortCBits(0x08); o.Address(0x8000); },
       {{24, L::LevelVpp12}, {29, L::LevelLow}, {3, L::LevelHigh}}},
      {35, [](Ops& o, portio::PortBus&) { o.ClearPortCBits(0x08); o.Address(0x0800); },
       {{3, L::LevelLow}, {25, L::LevelHigh}}},
      {36, [](Ops& o, portio::PortBus&) { o.Address(0x2000); }, {{25, L::LevelLow}, {28, L::LevelHigh}}},
      {37, [](Ops& o, portio::PortBus&) { o.Address(0x4000); }, {{28, L::LevelLow}, {29, L::LevelHigh}}},
      {38,
       [](Ops& o, portio::PortBus& bus) {
         Socket(o, 6);
         o.Address(0);
         bus.Out(portio::kPortC, o.PortC() + 0x80);
       },
       {{24, L::LevelLow}, {29, L::LevelLow}, {2, L::LevelHigh}, {1, L::LevelVpp12}}},
      {39, [](Ops& o, portio::PortBus&) { o.Address(0x8000); }, {{2, L::LevelLow}, {3, L::LevelHigh}}},
      {40, [](Ops& o, portio::PortBus&) { o.Address(0); o.SetPortCBits(0x08); },
       {{3, L::LevelLow}, {24, L::LevelHigh}}},
      {41, [](Ops& o, portio::PortBus&) { o.ClearPortCBits(0x08); o.Address(0x0800); },
       {{24, L::LevelLow}, {25, L::LevelHigh}}},
      {42, [](Ops& o, portio::PortBus&) { o.Address(0x2000); }, {{25, L::LevelLow}, {28, L::LevelHigh}}},
      {43, [](Ops& o, portio::PortBus&) { o.Address(0x4000); }, {{28, L::LevelLow}, {29, L::LevelHigh}}},
  };
  // Steps 20 to 43 must follow the generated ones, because step 20 starts from data bit 7 still
  // high after step 19.
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

TEST(PinLevels, FollowTheVoltageCheckStepByStep) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, std::nullopt);
  Ops ops(card);
  ops.Reset();
  // One card serves all 43 steps, with no reset between them other than those the steps do
  // themselves.
  for (const Step& step : CheckSteps()) {
    step.run(ops, card);
    const SocketPins pins = card.PinLevels();
    // Only the marked pins are compared. The others may hold anything.
    for (const Mark& mark : step.marks) {
      EXPECT_EQ(PinLevelName(pins[mark.pin - 1]), PinLevelName(mark.level))
          << "step " << step.number << ", pin " << mark.pin;
    }
  }
}

TEST(PinLevels, PinsTheWiringDoesNotStateAreUnknown) {
  portio::VirtualClock clock;
  EmulatedCard card(clock, std::nullopt);
  Ops ops(card);
  ops.ResetForCheck();
  ops.Socket(1);
  ops.VccOn(5);
  SocketPins pins = card.PinLevels();
  for (int pin : {1, 25}) EXPECT_EQ(pins[pin - 1], L::LevelUnknown) << pin;  // VppSwitch off
  // None of these pins has a row for socket code 1. Pins 2, 3, 4 and 29 get one under higher
  // codes.
  for (int pin : {2, 3, 4, 16, 29, 31}) EXPECT_EQ(pins[pin - 1], L::LevelUnknown) << pin;
  ops.Reset();  // socket code 0: nothing is wired
  // The levels are a copy taken at the call, so they must be fetched again after the reset.
  pins = card.PinLevels();
  for (PinLevel level : pins) EXPECT_EQ(level, L::LevelUnknown);
}

TEST(PinLevels, SupplyFaultsShowOnTheVccPins) {
  const std::pair<const char*, PinLevel> cases[] = {
      {"vcc-dead", L::LevelLow}, {"vcc-wrong:7F", L::LevelUnknown}, {"no-card", L::LevelUnknown}};
  for (auto [fault, expected] : cases) {
    CardFaults faults;
    ASSERT_EQ(AddFault(fault, faults), "");
    portio::VirtualClock clock;
    EmulatedCard card(clock, std::nullopt, faults);
    Ops ops(card);
    ops.ResetForCheck();
    // Code 3 wires Vcc to pins 30 and 32, while pin 28 carries address bit 13.
    ops.Socket(3);
    ops.VccOn(5);
    // Index 29 is pin 30. The supply was switched on, yet a dead one must read low and a wrong one
    // unknown, never 5 V.
    EXPECT_EQ(card.PinLevels()[29], expected) << fault;
  }
}

}  // namespace
}  // namespace q19::cardsim
