// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests: the self-test program's own register operations, with its access rule
// (mode words and PortC bit writes twice, everything else once).
#pragma once

#include <cstdint>

#include "portio/port_bus.h"

namespace q19::cardsim::testing {

// Drives the card's registers through a PortBus with raw 8255 writes. Port C and the control latch
// are kept as shadow bytes, and the bit operations change the shadow first and then send the whole
// byte. The control byte and both address halves share Port A, and a strobe on Port C bits 0x04,
// 0x01 or 0x02 picks the latch that takes it.
class TestCardOps {
 public:
  explicit TestCardOps(portio::PortBus& bus) : bus_(bus) {}

  void Mode(std::uint8_t word) {
    bus_.Out(portio::kPortControl, word);
    bus_.Out(portio::kPortControl, word);
  }
  void SetPortCBits(std::uint8_t mask) { WriteC(portC_ |= mask); }
  void ClearPortCBits(std::uint8_t mask) { WriteC(portC_ &= static_cast<std::uint8_t>(~mask)); }
  void SetControlBits(std::uint8_t mask) { control_ |= mask; LoadControl(); }
  void ClearControlBits(std::uint8_t mask) {
    control_ &= static_cast<std::uint8_t>(~mask);
    LoadControl();
  }
  // Vcc goes off first, while the shadows still match the card. The strobes are written directly,
  // so the shadows are zeroed only at the end.
  void Reset() {
    ClearControlBits(0x18);
    Mode(0x82);
    for (std::uint8_t strobe : {0x04, 0x02, 0x01}) {
      bus_.Out(portio::kPortA, 0x00);
      bus_.Out(portio::kPortC, strobe);
    }
    bus_.Out(portio::kPortC, 0x00);
    portC_ = 0;
    control_ = 0;
  }
  // The voltage check's "reset": the card reset, then every port an output.
  void ResetForCheck() {
    Reset();
    Mode(0x80);
  }
  // The code is added, not or-ed, so its bits must be 0 beforehand: code 1 given twice would
  // select 2.
  void Socket(std::uint8_t code) {
    control_ = static_cast<std::uint8_t>(control_ + code);
    LoadControl();
  }
  void VccOn(int volts) {
    if (volts == 6) {
      SetControlBits(0x18);
    } else {
      ClearControlBits(0x10);
      SetControlBits(0x08);
    }
  }
  void VppOn(std::uint8_t levelBits) {
    SetControlBits(levelBits);
    SetPortCBits(0x40);
  }
  void Address(std::uint16_t value) {
    bus_.Out(portio::kPortA, value & 0xFF);
    // Adding the strobe works only while its bit in portC_ is 0.
    bus_.Out(portio::kPortC, portC_ + 0x01);
    bus_.Out(portio::kPortC, portC_);
    bus_.Out(portio::kPortA, value >> 8);
    bus_.Out(portio::kPortC, portC_ + 0x02);
    bus_.Out(portio::kPortC, portC_);
  }
  std::uint8_t PortC() const { return portC_; }

 private:
  void WriteC(std::uint8_t value) {
    bus_.Out(portio::kPortC, value);
    bus_.Out(portio::kPortC, value);
  }
  void LoadControl() {
    bus_.Out(portio::kPortA, control_);
    bus_.Out(portio::kPortC, portC_ + 0x04);
    bus_.Out(portio::kPortC, portC_);
  }

  portio::PortBus& bus_;
  std::uint8_t portC_ = 0;    // PortCImage
  std::uint8_t control_ = 0;  // ControlImage
};

}  // namespace q19::cardsim::testing
