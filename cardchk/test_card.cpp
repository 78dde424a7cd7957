// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/test_card.h"

namespace q19::cardchk {

void TestCard::out(std::uint16_t port, std::uint8_t value) {
  reset_ = false;
  sinceReset_.emplace_back(port, value);
  bus_.Out(port, value);
}

void TestCard::Suspend(const std::function<void()>& stopped) {
  if (reset_) {
    stopped();
    return;
  }
  const auto writes = std::move(sinceReset_);
  const std::uint8_t portC = PortCImage, control = ControlImage;
  if ((PortCImage & kVppSwitch) != 0) ClearPortCBits(kVppSwitch);
  ResetTestCard();
  stopped();
  for (const auto& [port, value] : writes) out(port, value);
  PortCImage = portC;
  ControlImage = control;
}

void TestCard::WriteMode(std::uint8_t mode) {
  out(portio::kPortControl, mode);
  out(portio::kPortControl, mode);
}

// PortCImage never holds bits 0-2, so adding a strobe bit sets it.
void TestCard::pulsePortC(std::uint8_t strobe) {
  out(portio::kPortC, static_cast<std::uint8_t>(PortCImage + strobe));
  out(portio::kPortC, PortCImage);
}

void TestCard::loadControlLatch() {
  out(portio::kPortA, ControlImage);
  pulsePortC(kStrobeControl);
}

void TestCard::SetPortCBits(std::uint8_t mask) {
  PortCImage = static_cast<std::uint8_t>(PortCImage | mask);
  out(portio::kPortC, PortCImage);
  out(portio::kPortC, PortCImage);
}

void TestCard::ClearPortCBits(std::uint8_t mask) {
  PortCImage = static_cast<std::uint8_t>(PortCImage & ~mask);
  out(portio::kPortC, PortCImage);
  out(portio::kPortC, PortCImage);
}

void TestCard::SetControlBits(std::uint8_t mask) {
  ControlImage = static_cast<std::uint8_t>(ControlImage | mask);
  loadControlLatch();
}

void TestCard::ClearControlBits(std::uint8_t mask) {
  ControlImage = static_cast<std::uint8_t>(ControlImage & ~mask);
  loadControlLatch();
}

void TestCard::ResetTestCard() {
  ClearControlBits(kVccOnBit | kVcc6VBit);
  WriteMode(kModeReadData);
  out(portio::kPortA, 0x00);
  out(portio::kPortC, kStrobeControl);
  out(portio::kPortA, 0x00);
  out(portio::kPortC, kStrobeAddressHigh);
  out(portio::kPortA, 0x00);
  out(portio::kPortC, kStrobeAddressLow);
  out(portio::kPortC, 0x00);
  PortCImage = 0;
  ControlImage = 0;
  reset_ = true;
  sinceReset_.clear();
}

void TestCard::LoadTestSocketCode() {
  ControlImage = static_cast<std::uint8_t>(ControlImage + kSocketCode[TestChipType % 7]);
  loadControlLatch();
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
  SetControlBits(kVppLevelBits[level % 3]);
  SetPortCBits(kVppSwitch);
}

void TestCard::LatchTestAddress(std::uint16_t address) {
  out(portio::kPortA, static_cast<std::uint8_t>(address & 0xFF));
  pulsePortC(kStrobeAddressLow);
  out(portio::kPortA, static_cast<std::uint8_t>(address >> 8));
  pulsePortC(kStrobeAddressHigh);
}

void TestCard::ReadAllPorts() {
  ValueA = bus_.In(portio::kPortA);
  ValueB = bus_.In(portio::kPortB);
  ValueC = bus_.In(portio::kPortC);
}

void TestCard::WriteAllPorts(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  out(portio::kPortA, a);
  out(portio::kPortB, b);
  out(portio::kPortC, c);
}

}  // namespace q19::cardchk
