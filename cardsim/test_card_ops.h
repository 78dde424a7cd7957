// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests: the self-test program's own register operations, with its access rule
// (mode words and PortC bit writes twice, everything else once).
#pragma once

#include <cstdint>

#include "portio/port_bus.h"

namespace q19::cardsim::testing {

class TestCardOps {
 public:
  explicit TestCardOps(portio::PortBus& bus) : bus_(bus) {}

  void mode(std::uint8_t word) {
    bus_.Out(portio::kPortControl, word);
    bus_.Out(portio::kPortControl, word);
  }
  void setPortCBits(std::uint8_t mask) { writeC(portC_ |= mask); }
  void clearPortCBits(std::uint8_t mask) { writeC(portC_ &= static_cast<std::uint8_t>(~mask)); }
  void setControlBits(std::uint8_t mask) { control_ |= mask; loadControl(); }
  void clearControlBits(std::uint8_t mask) {
    control_ &= static_cast<std::uint8_t>(~mask);
    loadControl();
  }
  void reset() {
    clearControlBits(0x18);
    mode(0x82);
    for (std::uint8_t strobe : {0x04, 0x02, 0x01}) {
      bus_.Out(portio::kPortA, 0x00);
      bus_.Out(portio::kPortC, strobe);
    }
    bus_.Out(portio::kPortC, 0x00);
    portC_ = 0;
    control_ = 0;
  }
  // The voltage check's "reset": the card reset, then every port an output.
  void resetForCheck() {
    reset();
    mode(0x80);
  }
  void socket(std::uint8_t code) {
    control_ = static_cast<std::uint8_t>(control_ + code);
    loadControl();
  }
  void vccOn(int volts) {
    if (volts == 6) {
      setControlBits(0x18);
    } else {
      clearControlBits(0x10);
      setControlBits(0x08);
    }
  }
  void vppOn(std::uint8_t levelBits) {
    setControlBits(levelBits);
    setPortCBits(0x40);
  }
  void address(std::uint16_t value) {
    bus_.Out(portio::kPortA, value & 0xFF);
    bus_.Out(portio::kPortC, portC_ + 0x01);
    bus_.Out(portio::kPortC, portC_);
    bus_.Out(portio::kPortA, value >> 8);
    bus_.Out(portio::kPortC, portC_ + 0x02);
    bus_.Out(portio::kPortC, portC_);
  }
  std::uint8_t portC() const { return portC_; }

 private:
  void writeC(std::uint8_t value) {
    bus_.Out(portio::kPortC, value);
    bus_.Out(portio::kPortC, value);
  }
  void loadControl() {
    bus_.Out(portio::kPortA, control_);
    bus_.Out(portio::kPortC, portC_ + 0x04);
    bus_.Out(portio::kPortC, portC_);
  }

  portio::PortBus& bus_;
  std::uint8_t portC_ = 0;    // PortCImage
  std::uint8_t control_ = 0;  // ControlImage
};

}  // namespace q19::cardsim::testing
