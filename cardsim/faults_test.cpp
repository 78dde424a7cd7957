// SPDX-License-Identifier: GPL-3.0-or-later
// Each fault as the self-test sees it through the ports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cardsim/card_options.h"
#include "cardsim/emulated_card.h"
#include "cardsim/test_card_ops.h"

namespace q19::cardsim {
namespace {

using portio::kPortA;
using portio::kPortB;
using portio::kPortC;

std::string Hex(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  // Eight characters and the terminator need 9 bytes, so 16 leaves room.
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X/%02X", a, b, c);
  return text;
}

// The self-test's three tests on an empty socket; the first finding, or "passes".
std::string RunTests(portio::PortBus& bus, portio::Clock& clock, testing::TestCardOps& card) {
  // Mode word 0x9B makes all three 8255 ports inputs, so the reads below see the lines and not
  // what the ports drive.
  card.Mode(0x9B);
  clock.Delay(20);
  const std::uint8_t a = bus.In(kPortA), b = bus.In(kPortB), c = bus.In(kPortC);
  // Only bits 7 and 5 count here. A PortC bit 3 stuck high passes this test and is caught by the
  // write and read-back below.
  if (c & 0xA0) return "C error " + Hex(a, b, c);
  card.Reset();
  if (const std::uint8_t idle = bus.In(kPortB); idle != 0x00) return "B not 00: " + Hex(0, idle, 0);
  card.Mode(0x80);
  // The first start walks a single 0 through ones, the second a single 1 through zeros. 24 steps
  // take it across A, B and C. A line stuck high fails in the first walk: for PortA bit 4, at EF.
  for (std::uint32_t start : {0xFFFFFFFEu, 0x00000001u}) {
    std::uint32_t p = start;
    for (int step = 0; step < 24; ++step) {
      const auto wa = static_cast<std::uint8_t>(p), wb = static_cast<std::uint8_t>(p >> 8),
                 wc = static_cast<std::uint8_t>(p >> 16);
      bus.Out(kPortA, wa);
      bus.Out(kPortB, wb);
      bus.Out(kPortC, wc);
      const std::uint8_t ra = bus.In(kPortA), rb = bus.In(kPortB), rc = bus.In(kPortC);
      if (ra != wa || rb != wb || rc != wc) return "wrote " + Hex(wa, wb, wc) + " read " + Hex(ra, rb, rc);
      // The 1 shifted in keeps every bit behind the walking 0 set: FFFFFFFE becomes FFFFFFFD.
      p = start == 0xFFFFFFFEu ? (p << 1) | 1 : p << 1;
    }
  }
  // The walk raised the PortC strobes and so loaded the latches from PortA. They are reset before
  // the supply is tested.
  card.Reset();
  card.VccOn(5);
  clock.Delay(20);
  bus.In(kPortA);
  const std::uint8_t supply = bus.In(kPortB);
  bus.In(kPortC);
  // The middle field alone is reported: "00/7F/00" gives "7F".
  if (supply != 0xFF) return "Vcc: B " + Hex(0, supply, 0).substr(3, 2);
  return "passes";
}

// As the self-test runs: reset at the start and at the end, whatever the tests found.
std::string SelfTest(portio::PortBus& bus, portio::Clock& clock) {
  testing::TestCardOps card(bus);
  card.Reset();
  std::string finding = RunTests(bus, clock, card);
  card.Reset();
  return finding;
}

TEST(Faults, EachShowsAsTheSelfTestSeesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "passes"},
      {"no-card", "C error FF/FF/FF"},
      {"stuck-c:5", "C error FF/00/20"},
      {"stuck-c:7", "C error FF/00/80"},
      {"stuck-c:3", "wrote FF/FF/F7 read FF/FF/FF"},
      {"stuck-a:0", "wrote FE/FF/FF read FF/FF/FF"},
      {"stuck-a:4", "wrote EF/FF/FF read FF/FF/FF"},
      {"stuck-b:6", "B not 00: 00/40/00"},
      {"vcc-dead", "Vcc: B 00"},
      {"vcc-wrong:7F", "Vcc: B 7F"},
  };
  for (auto [fault, expected] : cases) {
    CardFaults faults;
    if (*fault) {
      ASSERT_EQ(AddFault(fault, faults), "") << fault;
    }
    portio::VirtualClock clock;
    EmulatedCard card(clock, std::nullopt, faults);
    EXPECT_EQ(SelfTest(card, clock), expected) << fault;
    // Finish comes before the look at the warnings, because a card left powered is noted only
    // then.
    card.Finish();
    EXPECT_TRUE(card.Warnings().empty()) << fault;
  }
}

}  // namespace
}  // namespace q19::cardsim
