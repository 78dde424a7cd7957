// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/cardchk_sequence.h"

#include <cstdint>
#include <string>

#include "cardchk/voltage_check.h"
#include "textui/text.h"

namespace q19::cardchk {
namespace {

// Runs the self-test from the first card reset to the closing tones. RunCardchk shows the
// attention box and the banner, opens the test window and branches on what RunAutomaticTests
// returns. The tests share one card, whose ValueA, ValueB and ValueC hold the last reading, and a
// test ends at its first failure after printing its lines. The order matters: all ports are read
// as inputs before patterns are written, and Vcc is switched on only after both tests pass. A stop
// request or a window that cannot be opened still leads through EndSequence.
std::string Hex2(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// The labels carry their own spacing and punctuation, so one routine yields both "    A=FF, B=00,
// C=20" and "   A = FE, B = FF, C = FF".
std::string ValuesLine(const std::array<std::string_view, 3>& labels, std::uint8_t a, std::uint8_t b,
                       std::uint8_t c) {
  std::string line;
  line.append(labels[0]).append(Hex2(a));
  line.append(labels[1]).append(Hex2(b));
  line.append(labels[2]).append(Hex2(c));
  return line;
}

void ShowAttentionBox(CardchkContext& c) {
  textui::Window* box = c.Windows().Open(PlainWindow(kAttentionRect, {0x2E, 0x2F, 0x2F}, c.texts.attentionHeader));
  if (box != nullptr) {
    const auto& lines = c.texts.attentionLines;
    box->WriteCentredInWidth(2, 1, 41, lines[0], 0x2E);
    box->WriteCentredInWidth(3, 1, 41, lines[1], 0x2E);
    box->WriteCentredInWidth(4, 1, 41, lines[2], 0xAF);
  }
  // The wait happens even when the box could not be opened, so the program does not start without
  // a key.
  c.ReadKey();  // any key goes on, Esc too
  if (box != nullptr) c.Windows().Close(*box);
}

// The title unfolds from the middle of the top row, one character every 30 ms.
void ShowBanner(CardchkContext& c) {
  const std::string_view banner = c.texts.bannerLine;
  for (std::size_t n = 1; n <= banner.size(); ++n) {
    // Leaving here also skips the beep and the bottom line; RunCardchk asks again before it opens
    // the test window.
    if (c.StopRequested()) return;
    c.Screen().Write(1, 1, textui::CentreInWidth(banner.substr(0, n), textui::kColumns), 0x4E);
    c.Clock().Delay(30);
  }
  c.Tone().Sound(1000);
  c.Clock().Delay(50);
  c.Tone().NoSound();
  c.Screen().Write(textui::kRows, 1, textui::CentreInWidth(c.texts.bottomLine, textui::kColumns), 0x71);
}

// All ports input: an 8255 reads PortC bits 5 and 7 low, and after the reset the data bus
// reads 0x00 with Vcc off.
bool InitialReading(CardchkContext& c, textui::Window& w) {
  TestCard& card = c.card;
  w.PrintLine(c.texts.test01);
  card.WriteMode(kModeAllInput);
  c.Clock().Delay(20);
  card.ReadAllPorts();
  // The mask 0xA0 keeps bits 7 and 5 only: a reading of 0x20 fails, while 0x04 passes here and is
  // left to the read/write test.
  if ((card.ValueC & 0xA0) != 0) {
    w.PrintLine(ValuesLine(c.texts.dumpLabels, card.ValueA, card.ValueB, card.ValueC));
    w.PrintLine(c.texts.portCError);
    return false;
  }
  card.ResetTestCard();
  if (card.Read(portio::kPortB) != 0x00) {
    w.PrintLine(c.texts.portBError);
    return false;
  }
  return true;
}

// A walking zero, then a walking one, across the 24 bits of PortA, PortB and PortC.
bool ReadWriteTest(CardchkContext& c, textui::Window& w) {
  TestCard& card = c.card;
  w.PrintLine(c.texts.test02);
  card.WriteMode(kModeWriteData);
  for (const std::uint32_t start : {0xFFFFFFFEu, 0x00000001u}) {
    const bool walkingZero = (start & 1u) == 0;
    std::uint32_t p = start;
    for (int step = 0; step < 24; ++step) {
      // The low 24 bits are split with PortA lowest: at step 8 of the walking zero p is
      // 0xFFFFFEFF, giving FF, FE, FF.
      const auto a = static_cast<std::uint8_t>(p), b = static_cast<std::uint8_t>(p >> 8),
                 cc = static_cast<std::uint8_t>(p >> 16);
      card.WriteAllPorts(a, b, cc);
      card.ReadAllPorts();
      if (card.ValueA != a || card.ValueB != b || card.ValueC != cc) {
        w.PrintLine(c.texts.mustBe);
        w.PrintLine(ValuesLine(c.texts.valueLabels, a, b, cc));
        w.PrintLine(c.texts.here);
        w.PrintLine(ValuesLine(c.texts.valueLabels, card.ValueA, card.ValueB, card.ValueC));
        return false;
      }
      // The shift brings in a 0 at the bottom. The walking zero needs a 1 there, so 0xFFFFFFFE
      // becomes 0xFFFFFFFD; without it the zeros would pile up behind the first.
      p = walkingZero ? (p << 1) | 1u : p << 1;
    }
  }
  return true;
}

// With Vcc on at 5 V and no chip in the socket the data bus reads 0xFF.
TestOutcome VccOnTest(CardchkContext& c, textui::Window& w) {
  TestCard& card = c.card;
  w.PrintLine(c.texts.test03);
  card.ResetTestCard();
  card.TestVccOn(5);
  c.Clock().Delay(20);
  card.ReadAllPorts();
  if (card.ValueB == 0xFF) return TestOutcome::Passed;
  if (card.ValueB == 0x00)
    w.PrintLine(c.texts.noSupply);
  else
    w.PrintLine(std::string(c.texts.wrongSupply) + Hex2(card.ValueB));
  // The card is not reset before this wait, so Vcc stays on while the message stands.
  if (IsEsc(c.ReadKey())) return TestOutcome::Stopped;
  w.NewLine();
  return TestOutcome::Defective;
}

void ShowVerdict(CardchkContext& c, textui::Window& w) {
  w.WriteCentredInWidth(9, 1, 59, c.texts.verdict, 0xCF);
  c.ReadKey();
}

// Reset, the top window closed, a cleared screen and a rising sweep from 100 to 7600 Hz.
void EndSequence(CardchkContext& c) {
  c.card.ResetTestCard();
  c.Windows().Close();
  c.Screen().Clear(0x07);
  c.Screen().SetCursor(1, 1);
  c.Screen().SetCursorVisible(true);
  for (unsigned i = 0; i <= 50; ++i) {
    c.Tone().Sound(100 + 150 * i);
    c.Clock().Delay(5);
  }
  c.Tone().NoSound();
}

}  // namespace

TestOutcome RunAutomaticTests(CardchkContext& c, textui::Window& testWindow) {
  // The || stops at the first failure, so the patterns are written only after a good initial
  // reading.
  if (!InitialReading(c, testWindow) || !ReadWriteTest(c, testWindow)) return TestOutcome::Defective;
  return VccOnTest(c, testWindow);
}

void RunCardchk(CardchkContext& c) {
  c.card.ResetTestCard();
  c.Screen().Clear(0x07);
  c.Screen().SetCursorVisible(false);
  ShowAttentionBox(c);
  if (!c.StopRequested()) {
    c.Screen().Fill(1, 1, textui::kRows * textui::kColumns, ' ', 0x10);
    ShowBanner(c);
  }
  textui::Window* tests = nullptr;
  if (!c.StopRequested())
    tests = c.Windows().Open(PlainWindow(kTestWindowRect, {0x70, 0x71, 0x74}, c.texts.testWindowHeader));
  if (tests != nullptr) {
    switch (RunAutomaticTests(c, *tests)) {
      case TestOutcome::Passed:
        // VccOnTest returns with Vcc still on; the card is reset before the voltage check starts
        // from its own window.
        c.card.ResetTestCard();
        c.Windows().Close(*tests);
        RunVoltageCheck(c);
        break;
      // Here and after Stopped the test window stays open, and EndSequence closes it as the top
      // window.
      case TestOutcome::Defective:
        ShowVerdict(c, *tests);
        break;
      case TestOutcome::Stopped:
        break;
    }
  }
  EndSequence(c);
}

}  // namespace q19::cardchk
