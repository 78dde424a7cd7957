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

// Plays the programmer's side of the card: detecting it, powering the socket, latching addresses,
// and reading and programming bytes. Callers go through CardIdle, then PowerUp, then the byte
// operations, because the shadow bytes of Port C and the control latch must match the hardware.
// The 8755A takes its own path, since its low address byte and its data share Port B. This
// function supplies the control latch bits that choose the programming voltage; Port C bit 0x40
// switches that voltage on.
inline std::uint8_t VppBits(Vpp vpp) {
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
      : bus_(bus), clock_(clock), info_(KindInfo(kind)) {}

  std::uint8_t vpp = 0x40;  // VppLevel bits of the pulses
  std::optional<PulseLine> pulseLine;  // set: pulse on this line instead of the kind's
  unsigned cycleMs = 50;     // the 8755A's program cycle
  unsigned pulsesGiven = 0;  // 1 ms pulses of the last programChipByte

  // Takes Vcc off before anything else, then strobes 0 into the control, high and low address
  // latches. The shadows get their idle values without a write, so they reach the card only with
  // the next Port C or control access.
  void CardIdle() {
    SwitchVccOff();
    Out(portio::kPortControl, 0x82);
    Out(portio::kPortA, 0x00);
    Out(portio::kPortC, 0x04);
    Out(portio::kPortA, 0x00);
    Out(portio::kPortC, 0x02);
    Out(portio::kPortA, 0x00);
    Out(portio::kPortC, 0x01);
    Out(portio::kPortC, 0x00);
    portC_ = Is8755() ? 0x00 : 0x08;
    control_ = Is8755() ? 0x80 : 0x00;
  }

  bool DetectCard() {
    Out(portio::kPortControl, 0x9B);
    clock_.Delay(1);
    In(portio::kPortA);
    In(portio::kPortB);
    // This failure returns with the 8255 still in all-input mode; the later exits have gone
    // through CardIdle.
    if (In(portio::kPortC) & 0xA0) return false;
    CardIdle();
    if (In(portio::kPortB) != 0x00) return false;
    CardIdle();
    return true;
  }

  void PowerUp(int volts) {
    Out(portio::kPortControl, 0x82);
    Out(portio::kPortC, portC_);
    // The socket code is added, so call PowerUp only after CardIdle has cleared the control
    // shadow; a second call would add the code again.
    control_ = static_cast<std::uint8_t>(control_ + info_.socketCode);
    LoadControl();
    if (volts == 6) {
      SetControlBits(0x18);
    } else {
      ClearControlBits(0x10);
      SetControlBits(0x08);
    }
    clock_.Delay(20);
    if (!Is8755()) {
      SetPortCBits(0x20);
      ClearControlBits(0x80);
    }
  }

  void LatchAddress(std::uint32_t address) {
    SetControlBits(0x80);
    Out(portio::kPortA, address & 0xFF);
    Out(portio::kPortC, portC_ + 0x01);
    Out(portio::kPortC, portC_);
    Out(portio::kPortA, (address >> 8) & 0xFF);
    Out(portio::kPortC, portC_ + 0x02);
    // Address bit 16 has no latch and stays on Port C bit 7. For 0x12345 the latches take 0x45 and
    // 0x23, and bit 7 becomes 1.
    portC_ = static_cast<std::uint8_t>((portC_ & 0x7F) | ((address >> 16) & 1 ? 0x80 : 0));
    Out(portio::kPortC, portC_);
    ClearControlBits(0x80);
  }

  std::uint8_t ReadChipByte(std::uint32_t address) {
    if (!Is8755()) {
      LatchAddress(address);
      ClearPortCBits(0x08);
      const std::uint8_t value = In(portio::kPortB);
      SetPortCBits(0x08);
      return value;
    }
    Out(portio::kPortControl, 0x80);
    SetPortCBits(0x08);
    Out(portio::kPortB, address & 0xFF);
    Out(portio::kPortA, (address >> 8) & 0xFF);
    Out(portio::kPortC, portC_ + 0x01);
    Out(portio::kPortC, portC_);
    ClearPortCBits(0x08);
    // Port B must be an input again before the data is read. The mode word also clears the Port C
    // latch, which the control load in the next call restores from the shadow.
    Out(portio::kPortControl, 0x82);
    ClearControlBits(0x80);
    const std::uint8_t value = In(portio::kPortB);
    SetControlBits(0x80);
    return value;
  }

  void ProgramPulse(unsigned ms, std::uint8_t value) {
    SetControlBits(0x80);
    Out(portio::kPortControl, 0x80);
    // Mode word 0x80 has just cleared the 8255's output latches, so Port C is written again from
    // its shadow.
    Out(portio::kPortC, portC_);
    SetPortCBits(0x28);
    Out(portio::kPortB, value);
    // The level bits are or-ed in and stay until CardIdle. Change vpp only before the first pulse:
    // 0x20 on top of 0x40 would select 0x60, the 25 V code.
    SetControlBits(vpp);
    // The 2716 is pulsed high on this line, so it must be low before the voltage comes on.
    if (info_.kind == ChipKind::k2716) ClearControlBits(0x80);
    SetPortCBits(0x40);
    switch (pulseLine.value_or(info_.pulseLine)) {
      case PulseLine::ChipEnableHigh:
        SetControlBits(0x80);
        clock_.Delay(ms);
        ClearControlBits(0x80);
        break;
      case PulseLine::ChipEnableLow:
        ClearControlBits(0x80);
        clock_.Delay(ms);
        SetControlBits(0x80);
        break;
      case PulseLine::ProgramLow:
      case PulseLine::Cycle8755:
        ClearControlBits(0x80);
        ClearPortCBits(0x20);
        clock_.Delay(ms);
        SetPortCBits(0x20);
        SetControlBits(0x80);
        break;
    }
    ClearPortCBits(0x40);
    SetControlBits(0x80);
  }

  // Reads the byte just pulsed without latching the address again, which works because
  // ProgramPulse leaves the address latches alone.
  std::uint8_t ReadBackByte() {
    Out(portio::kPortControl, 0x82);
    SetPortCBits(0x20);
    ClearControlBits(0x80);
    ClearPortCBits(0x08);
    return In(portio::kPortB);
  }

  void ProgramCycle8755(std::uint32_t address, std::uint8_t value) {
    ClearPortCBits(0x08);
    ClearPortCBits(0x20);
    SetControlBits(0x80);
    Out(portio::kPortControl, 0x80);
    SetPortCBits(0x08);
    Out(portio::kPortB, address & 0xFF);
    Out(portio::kPortA, (address >> 8) & 0xFF);
    Out(portio::kPortC, portC_ + 0x01);
    Out(portio::kPortC, portC_);
    ClearPortCBits(0x08);
    Out(portio::kPortB, value);
    // Port B carried the low address byte until the strobe and now holds the data, so the cycle
    // may start only here.
    SetPortCBits(0x20);
    SetControlBits(vpp);
    SetPortCBits(0x40);
    clock_.Delay(cycleMs);
    ClearPortCBits(0x40);
    ClearPortCBits(0x20);
  }

  ProgramResult ProgramChipByte(std::uint32_t address, std::uint8_t value) {
    pulsesGiven = 0;
    std::uint8_t c = 0;
    if (Is8755()) {
      c = ReadChipByte(address);
      // A bit that is already 0 cannot return to 1, so such a value is refused before the long
      // cycle.
      if (value & ~c) return ProgramResult::BitsBlocked;
      ProgramCycle8755(address, value);
      c = ReadChipByte(address);
    } else {
      LatchAddress(address);
      do {
        ProgramPulse(1, value);
        c = ReadBackByte();
        ++pulsesGiven;
      } while (c != value && pulsesGiven < 25);
      if (info_.kind == ChipKind::k2716 || info_.kind == ChipKind::k2732) {
        ProgramPulse(3 * pulsesGiven, value);
        c = ReadBackByte();
      }
    }
    // With value 0x0F, a read of 0x00 leaves 0x0F and is BitsBlocked; a read of 0xFF leaves 0 and
    // is NotVerified.
    if (value & ~c) return ProgramResult::BitsBlocked;
    return c == value ? ProgramResult::Ok : ProgramResult::NotVerified;
  }

  void SetPortCBits(std::uint8_t mask) { portC_ |= mask; Out(portio::kPortC, portC_); }
  void ClearPortCBits(std::uint8_t mask) {
    portC_ &= static_cast<std::uint8_t>(~mask);
    Out(portio::kPortC, portC_);
  }
  void SetControlBits(std::uint8_t mask) { control_ |= mask; LoadControl(); }
  void ClearControlBits(std::uint8_t mask) {
    control_ &= static_cast<std::uint8_t>(~mask);
    LoadControl();
  }

 private:
  bool Is8755() const { return info_.kind == ChipKind::k8755A; }
  void SwitchVccOff() { ClearControlBits(0x18); }
  void LoadControl() {
    Out(portio::kPortA, control_);
    Out(portio::kPortC, portC_ + 0x04);
    Out(portio::kPortC, portC_);
  }
  void Out(std::uint16_t port, unsigned value) {
    bus_.Out(port, static_cast<std::uint8_t>(value));
    bus_.Out(port, static_cast<std::uint8_t>(value));
  }
  std::uint8_t In(std::uint16_t port) {
    // The first read is dropped and the second one counts.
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
