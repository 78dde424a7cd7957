// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/test_card.h"

namespace q19::cardchk {

// Performs the self-test's register operations on the card and remembers enough to repeat them.
// Writes pass through Out, which logs them and marks the card as no longer reset; ResetTestCard
// empties that log and Suspend replays it. The Port C and control images hold the bits to preserve
// while a strobe or a single bit changes.
void TestCard::Out(std::uint16_t port, std::uint8_t value) {
  reset_ = false;
  sinceReset_.emplace_back(port, value);
  bus_.Out(port, value);
}

void TestCard::Suspend(const std::function<void()>& stopped) {
  if (reset_) {
    stopped();
    return;
  }
  // Moved out first, because the writes below are logged too and ResetTestCard clears the log.
  const auto writes = std::move(sinceReset_);
  // The replay sends raw writes and leaves the images alone, so they are saved here and put back
  // after it.
  const std::uint8_t portC = PortCImage, control = ControlImage;
  // ResetTestCard turns Vcc off while the old Port C image is still in force, so the programming
  // voltage has to go before it.
  if ((PortCImage & kVppSwitch) != 0) ClearPortCBits(kVppSwitch);
  ResetTestCard();
  stopped();
  for (const auto& [port, value] : writes) Out(port, value);
  PortCImage = portC;
  ControlImage = control;
}

void TestCard::WriteMode(std::uint8_t mode) {
  Out(portio::kPortControl, mode);
  Out(portio::kPortControl, mode);
}

// PortCImage never holds bits 0-2, so adding a strobe bit sets it.
void TestCard::PulsePortC(std::uint8_t strobe) {
  Out(portio::kPortC, static_cast<std::uint8_t>(PortCImage + strobe));
  Out(portio::kPortC, PortCImage);
}

void TestCard::LoadControlLatch() {
  Out(portio::kPortA, ControlImage);
  PulsePortC(kStrobeControl);
}

void TestCard::SetPortCBits(std::uint8_t mask) {
  PortCImage = static_cast<std::uint8_t>(PortCImage | mask);
  Out(portio::kPortC, PortCImage);
  Out(portio::kPortC, PortCImage);
}

void TestCard::ClearPortCBits(std::uint8_t mask) {
  PortCImage = static_cast<std::uint8_t>(PortCImage & ~mask);
  Out(portio::kPortC, PortCImage);
  Out(portio::kPortC, PortCImage);
}

void TestCard::SetControlBits(std::uint8_t mask) {
  ControlImage = static_cast<std::uint8_t>(ControlImage | mask);
  LoadControlLatch();
}

void TestCard::ClearControlBits(std::uint8_t mask) {
  ControlImage = static_cast<std::uint8_t>(ControlImage & ~mask);
  LoadControlLatch();
}

void TestCard::ResetTestCard() {
  ClearControlBits(kVccOnBit | kVcc6VBit);
  WriteMode(kModeReadData);
  Out(portio::kPortA, 0x00);
  // Written without PortCImage, which still holds the old lines; PulsePortC would put them back.
  Out(portio::kPortC, kStrobeControl);
  Out(portio::kPortA, 0x00);
  Out(portio::kPortC, kStrobeAddressHigh);
  Out(portio::kPortA, 0x00);
  Out(portio::kPortC, kStrobeAddressLow);
  Out(portio::kPortC, 0x00);
  PortCImage = 0;
  ControlImage = 0;
  reset_ = true;
  sinceReset_.clear();
}

void TestCard::LoadTestSocketCode() {
  // Added rather than ORed, so the code bits must be zero beforehand: 5 over 5 would give 0x0A.
  ControlImage = static_cast<std::uint8_t>(ControlImage + kSocketCode[TestChipType % 7]);
  LoadControlLatch();
}

void TestCard::TestVccOn(int volts) {
  if (volts == 6) {
    SetControlBits(kVccOnBit | kVcc6VBit);
  } else {
    ClearControlBits(kVcc6VBit);
    SetControlBits(kVccOnBit);
  }
}

void TestCard::TestVppOn(int level) {
  // ORed in, so a change of level needs a reset first: 0x20 over 0x40 makes 0x60, the 25 V code.
  SetControlBits(kVppLevelBits[level % 3]);
  SetPortCBits(kVppSwitch);
}

void TestCard::LatchTestAddress(std::uint16_t address) {
  Out(portio::kPortA, static_cast<std::uint8_t>(address & 0xFF));
  PulsePortC(kStrobeAddressLow);
  Out(portio::kPortA, static_cast<std::uint8_t>(address >> 8));
  PulsePortC(kStrobeAddressHigh);
}

void TestCard::ReadAllPorts() {
  ValueA = bus_.In(portio::kPortA);
  ValueB = bus_.In(portio::kPortB);
  ValueC = bus_.In(portio::kPortC);
}

void TestCard::WriteAllPorts(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  Out(portio::kPortA, a);
  Out(portio::kPortB, b);
  Out(portio::kPortC, c);
}

}  // namespace q19::cardchk
