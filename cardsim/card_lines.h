// SPDX-License-Identifier: GPL-3.0-or-later
// The card's lines: the PortC bits and the ControlLatch outputs with their meanings, and
// the state of every line after the last port access.
#pragma once

#include <cstdint>

namespace q19::cardsim {

// PortC lines.
inline constexpr std::uint8_t kStrobeAddressLow = 0x01;   // rising edge loads AddressLowLatch; the 8755A's ALE
inline constexpr std::uint8_t kStrobeAddressHigh = 0x02;  // rising edge loads AddressHighLatch
inline constexpr std::uint8_t kStrobeControl = 0x04;      // rising edge loads ControlLatch
inline constexpr std::uint8_t kOutputEnableLine = 0x08;   // low = chip outputs on (the 8755A's RD)
inline constexpr std::uint8_t kProgramLine = 0x20;        // low = program pulse of the 2764 family
inline constexpr std::uint8_t kVppSwitch = 0x40;          // high = programming voltage on the chip
inline constexpr std::uint8_t kAddressLine16 = 0x80;      // chip address bit 16

// ControlLatch outputs.
inline constexpr std::uint8_t kSocketCodeMask = 0x07;  // wiring of the socket for one chip kind
inline constexpr std::uint8_t kVccOnBit = 0x08;        // chip supply on
inline constexpr std::uint8_t kVcc6VBit = 0x10;        // supply at 6 V instead of 5 V
inline constexpr std::uint8_t kVppLevelMask = 0x60;    // 0x40 12.5 V, 0x20 21 V, 0x60 25 V
inline constexpr std::uint8_t kChipEnableLine = 0x80;  // low = chip selected

struct CardLines {
  std::uint8_t portA = 0xFF;     // PortA lines: the latches' data inputs (float high undriven)
  std::uint8_t portC = 0x00;     // PortC lines (pulled low undriven)
  std::uint8_t addressLow = 0;   // AddressLowLatch outputs: chip address bits 0-7
  std::uint8_t addressHigh = 0;  // AddressHighLatch outputs: chip address bits 8-15
  std::uint8_t control = 0;      // ControlLatch outputs
  bool busDriven = false;        // the 8255 drives PortB onto the chip's data lines
  std::uint8_t busOut = 0;       // what it drives there

  std::uint8_t SocketCode() const { return control & kSocketCodeMask; }
  bool VccOn() const { return (control & kVccOnBit) != 0; }
  bool ChipEnableHigh() const { return (control & kChipEnableLine) != 0; }
  bool OutputEnableHigh() const { return (portC & kOutputEnableLine) != 0; }
  bool ProgramLineHigh() const { return (portC & kProgramLine) != 0; }
  bool VppSwitchOn() const { return (portC & kVppSwitch) != 0; }
  // Address latches and AddressLine16.
  std::uint32_t Address() const {
    return (portC & kAddressLine16 ? 0x10000u : 0u) | std::uint32_t{addressHigh} << 8 | addressLow;
  }
};

}  // namespace q19::cardsim
