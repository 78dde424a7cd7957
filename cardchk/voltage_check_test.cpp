// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/voltage_check.h"

#include <gtest/gtest.h>

#include "cardchk/cardchk_run.h"
#include "cardchk/check_screen.h"

namespace q19::cardchk {
namespace {

using testing::CardchkRun;
using textui::keys::kEnter;
using textui::keys::kEsc;

// The level a pin shows: the colour of its number cell, by the legend.
std::optional<PinLevel> ShownLevel(const textui::Screen& s, int pin) {
  const PinCell at = PinNumberCell(pin);
  const std::uint8_t attr = s.Cell(at.row + 5, at.column + 10).attr;
  for (std::size_t i = 0; i < kLevelCount; ++i)
    if (kLevelAttr[i] == attr) return static_cast<PinLevel>(i);
  return std::nullopt;
}

// The emulator's view of the card at each step's key wait.
struct CheckRun : CardchkRun {
  explicit CheckRun(int enters) {
    Keys(1 + enters, kEnter);  // the attention box, then one key per step
    console.KeyboardScript().onWait = [this] {
      lines.push_back(emulator.Lines());
      pins.push_back(emulator.PinLevels());
    };
    Run();
  }
  // Step n waits at key n + 1 (the first key is the attention box's).
  const textui::Screen& Step(int n) { return Shots().at(static_cast<std::size_t>(n) + 1); }
  PinLevel Shown(int n, int pin) { return ShownLevel(Step(n), pin).value_or(PinLevel::LevelLow); }
  std::vector<cardsim::CardLines> lines;
  std::vector<cardsim::SocketPins> pins;
};

TEST(VoltageCheck, EscAtTheFirstStepEndsWithNothingSwitchedOn) {
  CheckRun run(0);  // the script runs dry: Esc at step 0
  ASSERT_EQ(run.Shots().size(), 2u);
  const cardsim::CardLines& at0 = run.lines.at(1);
  EXPECT_FALSE(at0.VccOn());
  EXPECT_FALSE(at0.VppSwitchOn());
  EXPECT_EQ(at0.control, 0x00);
  EXPECT_EQ(run.emulator.Ppi().ModeWord(), kModeReadData);  // reset again at the end
  EXPECT_EQ(run.emulator.Lines().control, 0x00);
  for (int pin = 1; pin <= 32; ++pin) EXPECT_EQ(run.Shown(0, pin), PinLevel::LevelLow) << pin;
  const textui::Screen& s = run.Step(0);
  EXPECT_EQ(s.RowText(25).substr(27, 25), "CR - continue, ESC - stop");  // rows 1 and 25 stay
  EXPECT_EQ(s.Cell(1, 1).attr, 0x4E);
  EXPECT_EQ(run.console.Windows().size(), 0u);
}

TEST(VoltageCheck, MarksOfSteps3_26And34) {
  CheckRun run(35);
  using enum PinLevel;
  struct Mark { int step, pin; PinLevel level; };
  const Mark marks[] = {
      {3, 28, LevelVcc6}, {3, 30, LevelVcc6}, {3, 32, LevelVcc6}, {3, 1, LevelVpp25}, {3, 25, LevelVpp25},
      {26, 30, LevelVcc5}, {26, 32, LevelVcc5}, {26, 1, LevelVpp12}, {26, 28, LevelLow},
      {26, 3, LevelVpp12}, {26, 4, LevelHigh}, {26, 24, LevelLow}, {26, 25, LevelLow},
      {34, 3, LevelHigh}, {34, 24, LevelVpp12}, {34, 29, LevelLow},
  };
  for (const Mark& m : marks) EXPECT_EQ(run.Shown(m.step, m.pin), m.level) << "step " << m.step << " pin " << m.pin;
  const cardsim::CardLines& at3 = run.lines.at(4);
  EXPECT_EQ(at3.control & 0x78, 0x78) << "Vcc on at 6 V and the 25 V level";
  EXPECT_TRUE(at3.VppSwitchOn());
}

TEST(VoltageCheck, EveryMarkedPinShowsTheLevelTheCardPutsOnIt) {
  CheckRun run(44);
  ASSERT_EQ(run.Shots().size(), 45u);
  for (int n = 0; n < static_cast<int>(kCheckStepCount); ++n) {
    const cardsim::SocketPins& card = run.pins.at(static_cast<std::size_t>(n) + 1);
    // Every mark names a pin the card wires for the step's socket code, except step 25's
    // pin 27: that only takes back step 24's mark, and the 2732 has no A8 there.
    for (const PinMark& m : kCheckSteps[static_cast<std::size_t>(n)].PinMarks()) {
      if (n == 25 && m.pin == 27) continue;
      EXPECT_NE(card[m.pin - 1u], cardsim::PinLevel::LevelUnknown)
          << "step " << n << " marks pin " << int{m.pin} << ", which the card does not wire";
    }
    for (int pin = 1; pin <= 32; ++pin) {
      const auto expected = card[static_cast<std::size_t>(pin - 1)];
      if (expected == cardsim::PinLevel::LevelUnknown) continue;
      EXPECT_EQ(static_cast<int>(run.Shown(n, pin)), static_cast<int>(expected))
          << "step " << n << " pin " << pin << ": the card has " << cardsim::PinLevelName(expected);
    }
  }
  EXPECT_EQ(run.emulator.Lines().control, 0x00);
  EXPECT_EQ(run.console.KeyboardScript().script.size(), 0u);
}

// The port writes each step makes before its key wait: a reset with its mode word is 14, a
// socket code 3, Vcc 5 V 6 and 6 V 3, a Vpp level with its switch 5, an address 6, a PortB
// byte 1, a PortC bit change 2, a control bit change 3. A doubled or lost write shows here.
TEST(VoltageCheck, EachStepWritesTheCardAsOftenAsListed) {
  CardchkRun run;
  run.Keys(45, kEnter);
  std::vector<std::size_t> writesAtWait;
  run.console.KeyboardScript().onWait = [&] {
    std::size_t n = 0;
    for (const auto& a : run.recorder->Accesses()) n += a.direction == portio::PortDirection::Out;
    writesAtWait.push_back(n);
  };
  run.Run();
  const std::size_t expected[kCheckStepCount] = {
      14, 28, 25, 25, 35, 6, 6, 6, 6, 6, 6, 6, 7, 1, 1, 1, 1, 1, 1, 1, 10, 9,
      8,  8,  6,  36, 34, 8, 8, 6, 8, 36, 6, 6, 36, 8, 6, 6, 35, 6, 8, 8, 6, 6};
  ASSERT_EQ(writesAtWait.size(), kCheckStepCount + 1);
  // Before step 0, from the attention box's key: test 01 (mode word, reset) 14, test 02
  // (mode word, 48 patterns) 146, test 03 (reset, Vcc 5 V) 18, the reset before the check 12.
  for (std::size_t n = 0; n < kCheckStepCount; ++n) {
    const std::size_t before = n == 0 ? writesAtWait[0] + 14 + 146 + 18 + 12 : writesAtWait[n];
    EXPECT_EQ(writesAtWait[n + 1] - before, expected[n]) << "step " << n;
  }
}

TEST(VoltageCheck, Step0DrivesTheLatchesAsListed) {
  CardchkRun run;
  run.Keys({kEnter});
  run.Run();
  // From the voltage check's first write: address 0, socket code 6, the control latch
  // cleared, mode 0x80 twice.
  const auto& t = run.Trace();
  std::size_t i = t.size();
  for (std::size_t k = 0; k + 1 < t.size(); ++k)
    if (t[k].port == portio::kPortB && t[k].direction == portio::PortDirection::In && t[k + 1].port == portio::kPortC &&
        t[k + 1].direction == portio::PortDirection::In)
      i = k + 2;  // just after test 03's ReadAllPorts
  ASSERT_LT(i, t.size());
  struct Out { std::uint16_t port; std::uint8_t value; };
  const Out expected[] = {
      // ResetTestCard before the check
      {0x340, 0x00}, {0x342, 0x04}, {0x342, 0x00}, {0x343, 0x82}, {0x343, 0x82}, {0x340, 0x00}, {0x342, 0x04},
      {0x340, 0x00}, {0x342, 0x02}, {0x340, 0x00}, {0x342, 0x01}, {0x342, 0x00},
      // step 0
      {0x340, 0x00}, {0x342, 0x01}, {0x342, 0x00}, {0x340, 0x00}, {0x342, 0x02}, {0x342, 0x00},
      {0x340, 0x06}, {0x342, 0x04}, {0x342, 0x00}, {0x340, 0x00}, {0x342, 0x04}, {0x342, 0x00},
      {0x343, 0x80}, {0x343, 0x80}};
  for (const Out& e : expected) {
    ASSERT_LT(i, t.size());
    EXPECT_EQ(t[i].port, e.port) << "access " << i;
    EXPECT_EQ(t[i].value, e.value) << "access " << i;
    ++i;
  }
}

}  // namespace
}  // namespace q19::cardchk
