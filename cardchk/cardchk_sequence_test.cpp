// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/cardchk_sequence.h"

#include <gtest/gtest.h>

#include <array>

#include "cardchk/cardchk_run.h"
#include "textui/text.h"

namespace q19::cardchk {
namespace {

using testing::CardchkRun;
using testing::Padded;
using textui::keys::kEnter;
using textui::keys::kEsc;
using Screen = textui::Screen;

// Runs the whole self-test on an emulated card and checks what it leaves behind: the screen copied
// at each key wait, the trace of port accesses and the tones with their virtual times. A test
// picks the card's faults, queues its keys and only then calls Run, because an empty script
// answers Esc. Shot 0 is the attention box; shot 1 is the next wait, which may be a supply
// message, the verdict or the first step of the voltage check. Stuck supplies faults as one mask
// per port of bits that read high.
cardsim::CardFaults Stuck(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  cardsim::CardFaults f;
  f.stuckA = a;
  f.stuckB = b;
  f.stuckC = c;
  return f;
}

std::string Row(const Screen& s, int windowRow) { return CardchkRun::WindowRow(s, windowRow); }

// The orderly end: the card reset and idle, a cleared screen, the rising sweep.
void ExpectOrderlyEnd(CardchkRun& run) {
  // These are the emulator's lines after Run has returned, so they show the state in which the
  // program leaves the card.
  const auto& lines = run.emulator.Lines();
  EXPECT_EQ(lines.control, 0x00);
  EXPECT_EQ(lines.portC, 0x00);
  EXPECT_EQ(lines.addressLow | lines.addressHigh, 0x00);
  EXPECT_EQ(run.emulator.Ppi().ModeWord(), kModeReadData);
  EXPECT_EQ(run.console.Windows().size(), 0u);
  const Screen& s = run.console.Screen();
  for (int row = 1; row <= textui::kRows; ++row)
    ASSERT_EQ(s.RowText(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(s.Cell(25, 80).attr, 0x07);
  const auto& tones = run.console.RecordingTone().Events();
  ASSERT_GE(tones.size(), 52u);
  // The sweep is 51 tones plus the closing silence, 52 events. It is counted from the end because
  // the banner's beep comes earlier in the same list.
  const std::size_t first = tones.size() - 52;
  for (unsigned i = 0; i <= 50; ++i) {
    EXPECT_EQ(tones[first + i].hz, 100 + 150 * i);
    // The first tone has no predecessor within the sweep; from the second on, the gap must be the
    // 5 ms delay, 5000 microseconds.
    if (i > 0) {
      EXPECT_EQ(tones[first + i].atMicros - tones[first + i - 1].atMicros, 5000);
    }
  }
  // Silence is recorded as a tone of 0 Hz, and it must come one full delay after the 7600 Hz tone.
  EXPECT_EQ(tones.back().hz, 0u);
  EXPECT_EQ(tones.back().atMicros - tones[tones.size() - 2].atMicros, 5000);
}

TEST(SelfTest, AttentionBoxThenBannerUnfoldingFromTheMiddleWithItsBeep) {
  CardchkRun run;
  std::vector<std::string> banner;
  // The banner writes its row before each delay, so the hook catches every stage of the unfolding.
  // Later delays add entries too, which is why the size is checked below with "at least".
  run.console.VirtualClock().SetDelayHook([&] { banner.push_back(run.console.Screen().RowText(1)); });
  run.Keys({kEsc, kEnter});  // Esc at the attention box starts the program like any key
  run.Run();
  const Screen& box = run.Shots().at(0);
  // The substring is the box's full width, screen columns 20 to 62. The 12-character header in 43
  // columns leaves 31, so it starts at offset 15.
  EXPECT_EQ(box.RowText(10).substr(19, 43).find(" Attention! "), 15u);
  EXPECT_EQ(box.Cell(10, 20).attr, 0x2F);
  EXPECT_EQ(box.Cell(11, 21).attr, 0x2E);
  EXPECT_EQ(box.RowText(12).substr(20, 41), textui::CentreInWidth("Remove chip from socket,", 41));
  EXPECT_EQ(box.RowText(13).substr(20, 41), textui::CentreInWidth("if it is there.", 41));
  EXPECT_EQ(box.RowText(14).substr(20, 41), textui::CentreInWidth("Press any key for begin", 41));
  EXPECT_EQ(box.Cell(13, 21).attr, 0x2E);
  EXPECT_EQ(box.Cell(14, 21).attr, 0xAF);
  EXPECT_FALSE(box.CursorVisible());

  // One 30 ms step per character, the n-th showing the first n characters centred.
  const std::string_view line = kEnglishTexts.bannerLine;
  ASSERT_GE(banner.size(), line.size());
  for (std::size_t n = 1; n <= line.size(); ++n)
    ASSERT_EQ(banner[n - 1], textui::CentreInWidth(line.substr(0, n), 80)) << n;
  // One character centred in 80 columns has 39 blanks on its left.
  EXPECT_EQ(banner[0][39], 'T');
  const auto& tones = run.console.RecordingTone().Events();
  ASSERT_GE(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 1000u);
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_EQ(tones[1].atMicros - tones[0].atMicros, 50'000);

  // A healthy card passes the automatic tests without a key wait, so this shot is taken in the
  // voltage check. The top and bottom rows and the background outside the windows still stand as
  // drawn before.
  const Screen& tests = run.Shots().at(1);
  EXPECT_EQ(tests.RowText(1), textui::CentreInWidth(line, 80));
  EXPECT_EQ(tests.Cell(1, 1).attr, 0x4E);
  EXPECT_EQ(tests.RowText(25), textui::CentreInWidth("CR - continue, ESC - stop", 80));
  EXPECT_EQ(tests.Cell(25, 80).attr, 0x71);
  EXPECT_EQ(tests.Cell(2, 1), (textui::Cell{' ', 0x10}));
  EXPECT_EQ(tests.Cell(24, 80), (textui::Cell{' ', 0x10}));
}

TEST(SelfTest, PortCBit5InAllInputModeGivesTheDumpAndTheVerdict) {
  CardchkRun run(Stuck(0, 0, 0x20));
  run.Keys({kEnter, kEnter});
  run.Run();
  ASSERT_EQ(run.Shots().size(), 2u);
  const Screen& s = run.Shots()[1];
  // The window spans columns 10 to 70. Its 18-character header in 61 columns starts at offset 21,
  // which is screen column 31, where the header colour is checked below.
  EXPECT_EQ(s.RowText(5).substr(9, 61).find(" Standalone tests "), 21u);
  EXPECT_EQ(s.Cell(5, 10).attr, 0x71);
  EXPECT_EQ(s.Cell(5, 31).attr, 0x74);
  EXPECT_EQ(Row(s, 1), Padded("01. Initial reading of 8255 registers."));
  // The dump shows the reading taken with all ports as inputs; bit 5 in C=20 is what trips the
  // check.
  EXPECT_EQ(Row(s, 2), Padded("    A=FF, B=00, C=20"));
  EXPECT_EQ(Row(s, 3), Padded("*** Error in C register."));
  EXPECT_EQ(Row(s, 4), Padded(""));
  EXPECT_EQ(Row(s, 9), textui::CentreInWidth("Q19 device is defective", 59));
  // Window row 9 is screen row 14. The verdict's colour must reach both ends of the interior,
  // columns 11 and 69, not only the text.
  EXPECT_EQ(s.Cell(14, 11).attr, 0xCF);
  EXPECT_EQ(s.Cell(14, 69).attr, 0xCF);
  EXPECT_EQ(s.Cell(6, 11).attr, 0x70);
  for (const auto& a : run.Trace())  // no test 02: the mode word 0x80 is never written
    EXPECT_FALSE(a.port == portio::kPortControl && a.value == kModeWriteData);
  ExpectOrderlyEnd(run);
}

// Bit 3 of PortB plays no part in the PortC check, so this fault shows only in the read after the
// reset. That branch prints no dump, and its message stands directly under the test's title.
TEST(SelfTest, PortBNotZeroAfterTheReset) {
  CardchkRun run(Stuck(0, 0x08, 0));
  run.Keys({kEnter, kEnter});
  run.Run();
  const Screen& s = run.Shots().at(1);
  EXPECT_EQ(Row(s, 2), Padded("*** Not 00 in B register."));
  EXPECT_EQ(Row(s, 9), textui::CentreInWidth("Q19 device is defective", 59));
  ExpectOrderlyEnd(run);
}

// Test 02 as it stands in the trace: after the mode word 0x80, the triples written to
// A, B, C and the three reads, 24 for the walking zero, then 24 for the walking one.
struct Triple {
  std::uint8_t a, b, c;
  friend bool operator==(const Triple&, const Triple&) = default;
};

std::vector<Triple> WrittenPatterns(const std::vector<portio::PortAccess>& trace) {
  std::size_t i = 0;
  while (i < trace.size() && !(trace[i].port == portio::kPortControl && trace[i].value == kModeWriteData)) ++i;
  // Two control writes stand in the trace before the patterns, and the loop below starts after
  // both.
  EXPECT_TRUE(i + 1 < trace.size() && trace[i + 1].port == portio::kPortControl) << "mode word twice";
  std::vector<Triple> out;
  // One step is six accesses, three writes and three reads. The loop ends at the first group that
  // does not begin with a write to PortA followed by PortB, so whatever the program does after the
  // test is left out.
  for (i += 2; i + 6 <= trace.size() && trace[i].port == portio::kPortA &&
               trace[i + 1].port == portio::kPortB && trace[i].direction == portio::PortDirection::Out;
       i += 6) {
    EXPECT_EQ(trace[i + 2].port, portio::kPortC);
    for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(trace[i + k].direction, portio::PortDirection::In);
    out.push_back({trace[i].value, trace[i + 1].value, trace[i + 2].value});
  }
  return out;
}

TEST(SelfTest, WalkingZeroThenWalkingOneOverTheThreePorts) {
  CardchkRun run;
  // Enter leaves the attention box; the three tests need no key on a healthy card.
  run.Keys({kEnter, kEsc});  // Esc at step 0 of the voltage check
  run.Run();
  const std::vector<Triple> written = WrittenPatterns(run.Trace());
  ASSERT_EQ(written.size(), 48u);
  const Triple expected[] = {
      {0xFE, 0xFF, 0xFF}, {0xFD, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF}, {0xFF, 0xFE, 0xFF},
      {0xFF, 0xFF, 0x7F}, {0x01, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x01, 0x00},
      {0x00, 0x00, 0x01}, {0x00, 0x00, 0x80}};
  // The steps chosen are the ends of each walk and the crossings from one port to the next: step 8
  // is the zero's first in PortB, and step 32 is 24 + 8, the one's first in PortB.
  const std::size_t at[] = {0, 1, 7, 8, 23, 24, 31, 32, 40, 47};
  for (std::size_t k = 0; k < std::size(at); ++k) EXPECT_EQ(written[at[k]], expected[k]) << "step " << at[k];
  for (std::size_t k = 0; k < 24; ++k) {  // exactly one bit differs from its neighbours
    // The three bytes are joined again with PortA lowest. For k = 8 the walking zero must give
    // 0xFFFEFF and the walking one 0x000100.
    const std::uint32_t zero = written[k].a | written[k].b << 8 | written[k].c << 16;
    const std::uint32_t one = written[24 + k].a | written[24 + k].b << 8 | written[24 + k].c << 16;
    EXPECT_EQ(zero, 0xFFFFFFu & ~(1u << k)) << k;
    EXPECT_EQ(one, 1u << k) << k;
  }
  const Screen& s = run.Shots().at(1);  // the voltage check's first step
  EXPECT_EQ(run.console.Windows().size(), 0u);
  // Pin 32 has its number at window row 2, column 6, which is screen row 7, column 16, or index 15
  // in the row's text.
  EXPECT_EQ(s.RowText(7).substr(15, 2), "32");
}

// A PortB cell that loses its bit 2 whenever that bit is the only one written: only the
// walking one finds it.
class LonelyBitBus final : public portio::PortBus {
 public:
  explicit LonelyBitBus(portio::PortBus& inner) : inner_(inner) {}
  std::uint8_t In(std::uint16_t port) override {
    const std::uint8_t v = inner_.In(port);
    // The value last written decides, not the value read. The walking zero has at least seven ones
    // in PortB, so it never writes 0x04 there; the walking one does at step 10 and reads back
    // 0x00.
    return port == portio::kPortB && lastB_ == 0x04 ? static_cast<std::uint8_t>(v & ~0x04) : v;
  }
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (port == portio::kPortB) lastB_ = value;
    inner_.Out(port, value);
  }

 private:
  // Held by reference, so the wrapped bus must outlive this one; the test declares the run first
  // and the wrapper after it.
  portio::PortBus& inner_;
  std::uint8_t lastB_ = 0;
};

TEST(SelfTest, FirstWrongReadBackStopsTheTestWithBothLines) {
  struct Case {
    const char* name;
    cardsim::CardFaults faults;
    bool lonelyBit;
    Triple last;  // the pattern the test stops at
    std::string written, read;
  };
  // A stuck bit shows only when a zero is written to it. Bit 0 of A is caught at step 0, while bit
  // 0 of C holds until step 16, the first with a zero in PortC. Neither touches the bits 5 and 7
  // that the initial reading checks.
  const Case cases[] = {
      {"A bit 0 stuck high", Stuck(0x01, 0, 0), false, {0xFE, 0xFF, 0xFF}, "   A = FE, B = FF, C = FF", "   A = FF, B = FF, C = FF"},
      {"C bit 0 stuck high", Stuck(0, 0, 0x01), false, {0xFF, 0xFF, 0xFE}, "   A = FF, B = FF, C = FE", "   A = FF, B = FF, C = FF"},
      {"B bit 2 lost alone", {}, true, {0x00, 0x04, 0x00}, "   A = 00, B = 04, C = 00", "   A = 00, B = 00, C = 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardchkRun run(c.faults);
    LonelyBitBus lonely(run.emulator);
    run.Keys({kEnter, kEnter});
    // A null pointer makes Run use the emulator directly. Either way the recorder sits outermost,
    // so the trace holds the values the program itself saw.
    run.Run(c.lonelyBit ? &lonely : nullptr);
    ASSERT_EQ(run.Shots().size(), 2u);
    const Screen& s = run.Shots()[1];
    EXPECT_EQ(Row(s, 2), Padded("02. Read/Write test of 8255 registers."));
    EXPECT_EQ(Row(s, 3), Padded("Must be:"));
    EXPECT_EQ(Row(s, 4), Padded(c.written));
    EXPECT_EQ(Row(s, 5), Padded("Here:"));
    EXPECT_EQ(Row(s, 6), Padded(c.read));
    EXPECT_EQ(Row(s, 7), Padded(""));  // no test 03
    EXPECT_EQ(Row(s, 9), textui::CentreInWidth("Q19 device is defective", 59));
    const std::vector<Triple> written = WrittenPatterns(run.Trace());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), c.last) << "nothing is written after the first mismatch";
    ExpectOrderlyEnd(run);
  }
}

TEST(SelfTest, SupplyFaultsWithVccOn) {
  struct Case {
    const char* name;
    cardsim::CardFaults faults;
    std::string message;
  };
  cardsim::CardFaults dead, wrong;
  dead.vccDead = true;
  wrong.vccWrong = 0x7F;
  const Case cases[] = {
      {"PortB 00", dead, "*** Vcc source is damaged."},
      {"PortB 7F", wrong, "*** Wrong contents of B register: 7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardchkRun run(c.faults);
    bool poweredAtMessage = false;
    // Called at each key wait before the key is taken. The flag latches, so one wait with Vcc on
    // is enough, and a later wait cannot clear it.
    run.console.KeyboardScript().onWait = [&] { poweredAtMessage = poweredAtMessage || run.emulator.Lines().VccOn(); };
    // One key each for the attention box, the supply message and the verdict.
    run.Keys({kEnter, kEnter, kEnter});
    run.Run();
    ASSERT_EQ(run.Shots().size(), 3u);
    const Screen& message = run.Shots()[1];
    EXPECT_EQ(Row(message, 3), Padded("03. Vcc on."));
    EXPECT_EQ(Row(message, 4), Padded(c.message));
    // The verdict must not be there yet: it is written only after a key other than Esc answers the
    // message.
    EXPECT_EQ(Row(message, 9), Padded(""));
    EXPECT_TRUE(poweredAtMessage);
    const Screen& verdict = run.Shots()[2];
    EXPECT_EQ(Row(verdict, 4), Padded(c.message));
    EXPECT_EQ(Row(verdict, 9), textui::CentreInWidth("Q19 device is defective", 59));
    ExpectOrderlyEnd(run);
  }
}

TEST(SelfTest, EscAfterTheSupplyMessageSkipsTheVerdict) {
  cardsim::CardFaults dead;
  dead.vccDead = true;
  CardchkRun run(dead);
  run.Keys({kEnter, kEsc, kEnter});
  run.Run();
  ASSERT_EQ(run.Shots().size(), 2u) << "no wait for a verdict key";
  // The third key is queued to be left over; had the verdict waited for a key, the script would be
  // empty.
  EXPECT_EQ(run.console.KeyboardScript().script.size(), 1u);
  EXPECT_EQ(Row(run.Shots()[1], 9), Padded(""));
  ExpectOrderlyEnd(run);
}

TEST(SelfTest, BothLanguagesDriveTheCardAlike) {
  // Bit 2 of PortC lies outside the mask 0xA0, so this card passes the initial reading and fails
  // the read/write test at step 18, where FB is written and FF read.
  cardsim::CardFaults wrong, stuck = Stuck(0, 0, 0x04);
  wrong.vccWrong = 0x7F;
  struct Case {
    const char* name;
    cardsim::CardFaults faults;
    int enters;
  };
  // The number of Enters equals the key waits of each run. The healthy card takes one for the
  // attention box and 44 in the voltage check.
  const Case cases[] = {{"healthy, whole check", {}, 45}, {"wrong supply", wrong, 3}, {"stuck C", stuck, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardchkRun en(c.faults, kEnglishTexts), ru(c.faults, kRussianTexts);
    en.Keys(c.enters, kEnter);
    ru.Keys(c.enters, kEnter);
    en.Run();
    ru.Run();
    // Equal lengths are required first, since the loop indexes both traces by the length of one.
    ASSERT_EQ(en.Trace().size(), ru.Trace().size());
    for (std::size_t i = 0; i < en.Trace().size(); ++i) {
      const auto &a = en.Trace()[i], &b = ru.Trace()[i];
      ASSERT_TRUE(a.port == b.port && a.direction == b.direction && a.value == b.value) << "access " << i;
    }
    // As many shots as Enters means that no wait fell through to the Esc of an empty script and
    // that no key was left over.
    EXPECT_EQ(en.Shots().size(), static_cast<std::size_t>(c.enters));
    EXPECT_EQ(ru.Shots().size(), static_cast<std::size_t>(c.enters));
  }
}

TEST(SelfTest, RussianTextsStandWhereTheEnglishOnesDo) {
  cardsim::CardFaults wrong;
  wrong.vccWrong = 0x7F;
  CardchkRun run(wrong, kRussianTexts);
  run.Keys(3, kEnter);
  run.Run();
  // The third wait is the verdict's. The test window is still open, so the titles, the supply
  // message and the verdict can all be read from one shot.
  const Screen& s = run.Shots().at(2);
  const Texts& t = kRussianTexts;
  EXPECT_EQ(s.RowText(1), textui::CentreInWidth(t.bannerLine, 80));
  EXPECT_EQ(s.RowText(25), textui::CentreInWidth(t.bottomLine, 80));
  EXPECT_EQ(Row(s, 1), Padded(t.test01));
  EXPECT_EQ(Row(s, 4), Padded(std::string(t.wrongSupply) + "7F"));
  EXPECT_EQ(Row(s, 9), textui::CentreInWidth(t.verdict, 59));
}

}  // namespace
}  // namespace q19::cardchk
