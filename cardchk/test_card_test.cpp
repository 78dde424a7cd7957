// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/test_card.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "cardsim/emulated_card.h"
#include "portio/recording_bus.h"

namespace q19::cardchk {
namespace {

// Checks the port accesses of TestCard against the emulated card. Some tests compare exact
// sequences recorded by a bus placed between the card and the emulator; others read the emulator's
// lines to see the state those writes leave. Ports 0x340 to 0x342 are Ports A, B and C, and 0x343
// takes the mode word, so a latch load appears as a value on 0x340 followed by a raised and a
// lowered strobe on 0x342.
struct Out {
  std::uint16_t port;
  std::uint8_t value;
};

// The writes one operation makes, from a card whose images a setup left as given.
std::vector<Out> WritesOf(const std::function<void(TestCard&)>& setup, const std::function<void(TestCard&)>& op) {
  portio::VirtualClock clock;
  cardsim::EmulatedCard emulator(clock, std::nullopt);
  portio::RecordingPortBus bus(emulator, clock);
  TestCard card(bus);
  setup(card);
  // Drops what the setup wrote, so the result holds the writes of op alone.
  bus.Clear();
  op(card);
  std::vector<Out> out;
  for (const auto& a : bus.Accesses())
    if (a.direction == portio::PortDirection::Out) out.push_back({a.port, a.value});
  return out;
}

TEST(TestCard, DoublesOnlyModeWordsAndPortCBitWrites) {
  // Assigns the images directly, with no port writes, so a case can start from bits the emulated
  // card itself was never given; only the outgoing writes are compared.
  const auto images = [](std::uint8_t portC, std::uint8_t control) {
    return [=](TestCard& c) {
      c.PortCImage = portC;
      c.ControlImage = control;
    };
  };
  struct Case {
    const char* name;
    std::function<void(TestCard&)> setup, op;
    std::vector<Out> expected;
  };
  // The ResetTestCard row shows how the values arise. Control 0x5B loses 0x18 and becomes 0x43,
  // and its strobe rides on the old Port C image: 0x48 + 0x04 = 0x4C, then 0x48. After the two
  // mode words the strobes 0x04, 0x02 and 0x01 stand alone, since the image bits are being
  // dropped.
  const Case cases[] = {
      {"SetPortCBits", images(0x08, 0), [](TestCard& c) { c.SetPortCBits(0x40); }, {{0x342, 0x48}, {0x342, 0x48}}},
      {"ClearPortCBits", images(0x48, 0), [](TestCard& c) { c.ClearPortCBits(0x08); }, {{0x342, 0x40}, {0x342, 0x40}}},
      {"SetControlBits reloads a set bit", images(0x40, 0x80), [](TestCard& c) { c.SetControlBits(0x80); },
       {{0x340, 0x80}, {0x342, 0x44}, {0x342, 0x40}}},
      {"ResetTestCard", images(0x48, 0x5B), [](TestCard& c) { c.ResetTestCard(); },
       {{0x340, 0x43}, {0x342, 0x4C}, {0x342, 0x48}, {0x343, 0x82}, {0x343, 0x82}, {0x340, 0x00}, {0x342, 0x04},
        {0x340, 0x00}, {0x342, 0x02}, {0x340, 0x00}, {0x342, 0x01}, {0x342, 0x00}}},
      {"LoadTestSocketCode 27512", [](TestCard& c) { c.TestChipType = k27512; },
       [](TestCard& c) { c.LoadTestSocketCode(); }, {{0x340, 0x05}, {0x342, 0x04}, {0x342, 0x00}}},
      {"TestVccOn 5", images(0, 0x13), [](TestCard& c) { c.TestVccOn(5); },
       {{0x340, 0x03}, {0x342, 0x04}, {0x342, 0x00}, {0x340, 0x0B}, {0x342, 0x04}, {0x342, 0x00}}},
      {"TestVccOn 6", images(0, 0x03), [](TestCard& c) { c.TestVccOn(6); }, {{0x340, 0x1B}, {0x342, 0x04}, {0x342, 0x00}}},
      {"TestVppOn 21 V", images(0x08, 0x0B), [](TestCard& c) { c.TestVppOn(1); },
       {{0x340, 0x2B}, {0x342, 0x0C}, {0x342, 0x08}, {0x342, 0x48}, {0x342, 0x48}}},
      {"LatchTestAddress keeps CE and A16", images(0x48, 0x8B), [](TestCard& c) { c.LatchTestAddress(0x12A5); },
       {{0x340, 0xA5}, {0x342, 0x49}, {0x342, 0x48}, {0x340, 0x12}, {0x342, 0x4A}, {0x342, 0x48}}},
      {"WriteAllPorts", images(0, 0), [](TestCard& c) { c.WriteAllPorts(1, 2, 3); },
       {{0x340, 1}, {0x341, 2}, {0x342, 3}}},
      {"WriteMode", images(0, 0), [](TestCard& c) { c.WriteMode(kModeAllInput); }, {{0x343, 0x9B}, {0x343, 0x9B}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Out> got = WritesOf(c.setup, c.op);
    // Ends the test on a length mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].port, c.expected[i].port) << "write " << i;
      EXPECT_EQ(got[i].value, c.expected[i].value) << "write " << i;
    }
  }
}

TEST(TestCard, ResetLeavesBothImagesZeroAndTheCardUnpowered) {
  portio::VirtualClock clock;
  cardsim::EmulatedCard emulator(clock, std::nullopt);
  TestCard card(emulator);
  card.ResetTestCard();
  card.TestChipType = k2764;
  card.LoadTestSocketCode();
  card.TestVccOn(6);
  card.TestVppOn(2);
  // All sixteen address bits are set, so the zero address expected at the end can come only from
  // the reset.
  card.LatchTestAddress(0xFFFF);
  EXPECT_TRUE(emulator.Lines().VccOn());
  EXPECT_FALSE(card.IsReset());
  {
    // The guard's destructor runs at the closing brace and resets the card, which has been written
    // to since its last reset.
    CardResetGuard guard(card);
  }
  EXPECT_TRUE(card.IsReset());
  EXPECT_EQ(card.PortCImage, 0);
  EXPECT_EQ(card.ControlImage, 0);
  EXPECT_EQ(emulator.Lines().control, 0);
  EXPECT_EQ(emulator.Lines().portC, 0);
  EXPECT_EQ(emulator.Lines().Address(), 0u);
}

TEST(TestCard, ReadAllPortsOncePerPortInOrder) {
  portio::VirtualClock clock;
  cardsim::CardFaults faults;
  // Makes bit 5 of Port C read as 1, so the last check can tell a value taken from the bus from
  // the initial 0 of ValueC.
  faults.stuckC = 0x20;
  cardsim::EmulatedCard emulator(clock, std::nullopt, faults);
  portio::RecordingPortBus bus(emulator, clock);
  TestCard card(bus);
  card.WriteMode(kModeAllInput);
  // Forgets the two mode words, so that the count below covers the reads only.
  bus.Clear();
  card.ReadAllPorts();
  ASSERT_EQ(bus.Accesses().size(), 3u);
  EXPECT_EQ(bus.Accesses()[0].port, portio::kPortA);
  EXPECT_EQ(bus.Accesses()[1].port, portio::kPortB);
  EXPECT_EQ(bus.Accesses()[2].port, portio::kPortC);
  EXPECT_EQ(card.ValueC & 0x20, 0x20);
}

// Ctrl-Z in the voltage check: the card is reset (the programming voltage off before the
// supply) while the process is stopped, and the step's lines come back as they were.
TEST(TestCard, ASuspensionResetsTheCardAndSetsTheStepUpAgain) {
  struct Step {
    const char* what;
    std::function<void(TestCard&)> setUp;
    bool vccFirst;  // the step switches Vcc on before the programming voltage
  };
  const Step steps[] = {
      {"step 2: Vcc 6 V, 21 V on",
       [](TestCard& c) {
         c.ResetTestCard();
         c.WriteMode(kModeWriteData);
         c.TestChipType = k2716;
         c.LoadTestSocketCode();
         c.TestVccOn(6);
         c.TestVppOn(1);
       },
       true},
      {"step 38: 271001, A16 high",
       [](TestCard& c) {
         c.ResetTestCard();
         c.WriteMode(kModeWriteData);
         c.TestChipType = k271001;
         c.LoadTestSocketCode();
         c.TestVppOn(0);
         c.TestVccOn(5);
         c.LatchTestAddress(0x0000);
         // Written past the image, so bit 7 is on Port C but not in PortCImage. The replay must
         // therefore repeat the writes themselves; rebuilding Port C from the image would lose
         // A16.
         c.Write(portio::kPortC, static_cast<std::uint8_t>(c.PortCImage + kAddressLine16));
       },
       false},
  };
  for (const Step& step : steps) {
    // A chip in the socket, whose model warns of a programming voltage without Vcc.
    portio::VirtualClock clock;
    cardsim::EmulatedCard emulator(clock, cardsim::Chip(cardsim::ChipKind::k2716, {}, 7));
    TestCard card(emulator);
    step.setUp(card);
    // Marks where the setup's warnings end, so that the loop below judges only those raised by the
    // suspension and the replay.
    const std::size_t warnings = emulator.Warnings().size();
    // A copy, since the suspension changes the emulator's lines.
    const cardsim::CardLines before = emulator.Lines();
    const std::uint8_t portCImage = card.PortCImage, controlImage = card.ControlImage;
    int stops = 0;
    card.Suspend([&] {
      ++stops;
      const cardsim::CardLines& idle = emulator.Lines();
      EXPECT_EQ(idle.control, 0x00) << step.what;
      EXPECT_EQ(idle.portC, 0x00) << step.what;
      EXPECT_EQ(idle.addressLow | idle.addressHigh, 0x00) << step.what;
    });
    EXPECT_EQ(stops, 1);
    const cardsim::CardLines& after = emulator.Lines();
    EXPECT_EQ(after.control, before.control) << step.what;
    EXPECT_EQ(after.portC, before.portC) << step.what;
    EXPECT_EQ(after.addressLow, before.addressLow) << step.what;
    EXPECT_EQ(after.addressHigh, before.addressHigh) << step.what;
    EXPECT_EQ(after.busDriven, before.busDriven) << step.what;
    EXPECT_EQ(card.PortCImage, portCImage) << step.what;
    EXPECT_EQ(card.ControlImage, controlImage) << step.what;
    // The second step applies the programming voltage before Vcc and the replay keeps that order,
    // so the warning is to be expected there and is not checked.
    if (step.vccFirst) {
      for (std::size_t i = warnings; i < emulator.Warnings().size(); ++i)
        EXPECT_NE(emulator.Warnings()[i].kind, cardsim::WarningKind::VppWithoutVcc) << step.what;
    }
  }
  // A reset card sees nothing.
  portio::VirtualClock clock;
  cardsim::EmulatedCard emulator(clock, std::nullopt);
  portio::RecordingPortBus bus(emulator, clock);
  TestCard card(bus);
  card.ResetTestCard();
  bus.Clear();
  // Suspend still calls the callback but returns before the reset and the replay, so the recorder
  // stays empty.
  card.Suspend([] {});
  EXPECT_TRUE(bus.Accesses().empty());
}

}  // namespace
}  // namespace q19::cardchk
