// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/voltage_check.h"

#include "cardchk/check_screen.h"

namespace q19::cardchk {
namespace {

// Plays the check steps on the card and colours the socket picture to match. RunVoltageCheck walks
// the step table, RunCardSteps performs a step's operations in order and passes all but the screen
// drawing to RunCardStep, and the marks and the key wait follow. Card state and window carry over
// from step to step, so the steps depend on their order.
void RunCardStep(CardchkContext& c, CardStep s) {
  TestCard& card = c.card;
  const auto byte = static_cast<std::uint8_t>(s.value);
  switch (s.op) {
    case CardOp::None:
    case CardOp::DrawScreen:  // the caller's
      break;
    case CardOp::Reset:
      card.ResetTestCard();
      card.WriteMode(kModeWriteData);
      break;
    case CardOp::Socket:
      card.TestChipType = byte;
      card.LoadTestSocketCode();
      break;
    case CardOp::VccOn: card.TestVccOn(s.value); break;
    case CardOp::VppOn: card.TestVppOn(s.value); break;
    case CardOp::Address: card.LatchTestAddress(s.value); break;
    case CardOp::WritePortB: card.Write(portio::kPortB, byte); break;
    case CardOp::SetPortC: card.SetPortCBits(byte); break;
    case CardOp::ClearPortC: card.ClearPortCBits(byte); break;
    case CardOp::SetControl: card.SetControlBits(byte); break;
    case CardOp::ClearControl: card.ClearControlBits(byte); break;
    case CardOp::ClearControlLatch:
      // The zero must be on PortA before the strobe rises, as the rising edge loads it; the last
      // write lowers the strobe again.
      card.Write(portio::kPortA, 0x00);
      card.Write(portio::kPortC, kStrobeControl);
      card.Write(portio::kPortC, 0x00);
      break;
    case CardOp::ModeWrite: card.WriteMode(kModeWriteData); break;
    case CardOp::AddressLine16High:
      // The sum sets the line only if its bit is still clear in PortCImage.
      card.Write(portio::kPortC, static_cast<std::uint8_t>(card.PortCImage + kAddressLine16));
      break;
  }
}

}  // namespace

textui::Window* RunCardSteps(CardchkContext& c, const CheckStep& step, textui::Window* window) {
  for (const CardStep& s : step.CardSteps()) {
    if (s.op == CardOp::DrawScreen)
      window = DrawCheckScreen(c.Windows(), c.texts);
    else
      RunCardStep(c, s);
  }
  return window;
}

void RunVoltageCheck(CardchkContext& c) {
  textui::Window* window = nullptr;
  for (const CheckStep& step : kCheckSteps) {
    window = RunCardSteps(c, step, window);
    // The window stays null until a step has drawn the screen; marks before that are skipped.
    if (window != nullptr)
      for (const PinMark& m : step.PinMarks()) MarkPin(*window, m.pin, m.level);
    if (IsEsc(c.ReadKey())) return;
  }
}

}  // namespace q19::cardchk
