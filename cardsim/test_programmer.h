// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests: the programmer's own port sequences, written out from the card's register
// interface, each access issued twice as the programmer issues it. They drive the emulated
// card the way kestrel does, so a test can read and program every kind through PortBus.
#pragma once

#include <cstdint>
#include <optional>

#include "cardsim/card_lines.h"
#include "cardsim/chip_kind.h"
#include "portio/clock.h"
#include "portio/port_bus.h"

namespace q19::cardsim::testing {

inline std::uint8_t vppBits(Vpp vpp) {
  switch (vpp) {
    case Vpp::V12_5: return 0x40;
    case Vpp::V21: return 0x20;
    case Vpp::V25: return 0x60;
    case Vpp::None: break;
  }
  return 0x00;
}

enum class ProgramResult { Ok, NotVerified, BitsBlocked };

class TestProgrammer {
 public:
  // `kind` is the chip type the programmer believes is in the socket.
  TestProgrammer(portio::PortBus& bus, portio::Clock& clock, ChipKind kind)
      : bus_(bus), clock_(clock), info_(chipKindInfo(kind)) {}

  std::uint8_t vpp = 0x40;  // VppLevel bits of the pulses
  std::optional<PulseLine> pulseLine;  // set: pulse on this line instead of the kind's
  unsigned cycleMs = 50;     // the 8755A's program cycle
  unsigned pulsesGiven = 0;  // 1 ms pulses of the last programChipByte

  void cardIdle() {
    switchVccOff();
    out(portio::kPortControl, 0x82);
    out(portio::kPortA, 0x00);
    out(portio::kPortC, 0x04);
    out(portio::kPortA, 0x00);
    out(portio::kPortC, 0x02);
    out(portio::kPortA, 0x00);
    out(portio::kPortC, 0x01);
    out(portio::kPortC, 0x00);
    portC_ = is8755() ? 0x00 : 0x08;
    control_ = is8755() ? 0x80 : 0x00;
  }

  bool detectCard() {
    out(portio::kPortControl, 0x9B);
    clock_.Delay(1);
    in(portio::kPortA);
    in(portio::kPortB);
    if (in(portio::kPortC) & 0xA0) return false;
    cardIdle();
    if (in(portio::kPortB) != 0x00) return false;
    cardIdle();
    return true;
  }

  void powerUp(int volts) {
    out(portio::kPortControl, 0x82);
    out(portio::kPortC, portC_);
    control_ = static_cast<std::uint8_t>(control_ + info_.socketCode);
    loadControl();
    if (volts == 6) {
      setControlBits(0x18);
    } else {
      clearControlBits(0x10);
      setControlBits(0x08);
    }
    clock_.Delay(20);
    if (!is8755()) {
      setPortCBits(0x20);
      clearControlBits(0x80);
    }
  }

  void latchAddress(std::uint32_t address) {
    setControlBits(0x80);
    out(portio::kPortA, address & 0xFF);
    out(portio::kPortC, portC_ + 0x01);
    out(portio::kPortC, portC_);
    out(portio::kPortA, (address >> 8) & 0xFF);
    out(portio::kPortC, portC_ + 0x02);
    portC_ = static_cast<std::uint8_t>((portC_ & 0x7F) | ((address >> 16) & 1 ? 0x80 : 0));
    out(portio::kPortC, portC_);
    clearControlBits(0x80);
  }

  std::uint8_t readChipByte(std::uint32_t address) {
    if (!is8755()) {
      latchAddress(address);
      clearPortCBits(0x08);
      const std::uint8_t value = in(portio::kPortB);
      setPortCBits(0x08);
      return value;
    }
    out(portio::kPortControl, 0x80);
    setPortCBits(0x08);
    out(portio::kPortB, address & 0xFF);
    out(portio::kPortA, (address >> 8) & 0xFF);
    out(portio::kPortC, portC_ + 0x01);
    out(portio::kPortC, portC_);
    clearPortCBits(0x08);
    out(portio::kPortControl, 0x82);
    clearControlBits(0x80);
    const std::uint8_t value = in(portio::kPortB);
    setControlBits(0x80);
    return value;
  }

  void programPulse(unsigned ms, std::uint8_t value) {
    setControlBits(0x80);
    out(portio::kPortControl, 0x80);
    out(portio::kPortC, portC_);
    setPortCBits(0x28);
    out(portio::kPortB, value);
    setControlBits(vpp);
    if (info_.kind == ChipKind::k2716) clearControlBits(0x80);
    setPortCBits(0x40);
    switch (pulseLine.value_or(info_.pulseLine)) {
      case PulseLine::ChipEnableHigh:
        setControlBits(0x80);
        clock_.Delay(ms);
        clearControlBits(0x80);
        break;
      case PulseLine::ChipEnableLow:
        clearControlBits(0x80);
        clock_.Delay(ms);
        setControlBits(0x80);
        break;
      case PulseLine::ProgramLow:
      case PulseLine::Cycle8755:
        clearControlBits(0x80);
        clearPortCBits(0x20);
        clock_.Delay(ms);
        setPortCBits(0x20);
        setControlBits(0x80);
        break;
    }
    clearPortCBits(0x40);
    setControlBits(0x80);
  }

  std::uint8_t readBackByte() {
    out(portio::kPortControl, 0x82);
    setPortCBits(0x20);
    clearControlBits(0x80);
    clearPortCBits(0x08);
    return in(portio::kPortB);
  }

  void programCycle8755(std::uint32_t address, std::uint8_t value) {
    clearPortCBits(0x08);
    clearPortCBits(0x20);
    setControlBits(0x80);
    out(portio::kPortControl, 0x80);
    setPortCBits(0x08);
    out(portio::kPortB, address & 0xFF);
    out(portio::kPortA, (address >> 8) & 0xFF);
    out(portio::kPortC, portC_ + 0x01);
    out(portio::kPortC, portC_);
    clearPortCBits(0x08);
    out(portio::kPortB, value);
    setPortCBits(0x20);
    setControlBits(vpp);
    setPortCBits(0x40);
    clock_.Delay(cycleMs);
    clearPortCBits(0x40);
    clearPortCBits(0x20);
  }

  ProgramResult programChipByte(std::uint32_t address, std::uint8_t value) {
    pulsesGiven = 0;
    std::uint8_t c = 0;
    if (is8755()) {
      c = readChipByte(address);
      if (value & ~c) return ProgramResult::BitsBlocked;
      programCycle8755(address, value);
      c = readChipByte(address);
    } else {
      latchAddress(address);
      do {
        programPulse(1, value);
        c = readBackByte();
        ++pulsesGiven;
      } while (c != value && pulsesGiven < 25);
      if (info_.kind == ChipKind::k2716 || info_.kind == ChipKind::k2732) {
        programPulse(3 * pulsesGiven, value);
        c = readBackByte();
      }
    }
    if (value & ~c) return ProgramResult::BitsBlocked;
    return c == value ? ProgramResult::Ok : ProgramResult::NotVerified;
  }

  void setPortCBits(std::uint8_t mask) { portC_ |= mask; out(portio::kPortC, portC_); }
  void clearPortCBits(std::uint8_t mask) {
    portC_ &= static_cast<std::uint8_t>(~mask);
    out(portio::kPortC, portC_);
  }
  void setControlBits(std::uint8_t mask) { control_ |= mask; loadControl(); }
  void clearControlBits(std::uint8_t mask) {
    control_ &= static_cast<std::uint8_t>(~mask);
    loadControl();
  }

 private:
  bool is8755() const { return info_.kind == ChipKind::k8755A; }
  void switchVccOff() { clearControlBits(0x18); }
  void loadControl() {
    out(portio::kPortA, control_);
    out(portio::kPortC, portC_ + 0x04);
    out(portio::kPortC, portC_);
  }
  void out(std::uint16_t port, unsigned value) {
    bus_.Out(port, static_cast<std::uint8_t>(value));
    bus_.Out(port, static_cast<std::uint8_t>(value));
  }
  std::uint8_t in(std::uint16_t port) {
    bus_.In(port);
    return bus_.In(port);
  }

  portio::PortBus& bus_;
  portio::Clock& clock_;
  const ChipKindInfo& info_;
  std::uint8_t portC_ = 0x08;    // PortCImage
  std::uint8_t control_ = 0x00;  // ControlImage
};

}  // namespace q19::cardsim::testing
