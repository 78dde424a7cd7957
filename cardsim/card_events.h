// SPDX-License-Identifier: GPL-3.0-or-later
// What the emulated card keeps for tests and the trace: programming pulses and warnings
// about sequences that would stress a real chip.
#pragma once

#include <cstdint>
#include <string>

#include "cardsim/chip_kind.h"

namespace q19::cardsim {

enum class PulseEffect : std::uint8_t {
  Applied,        // every condition held: the cell had the pulse
  WrongSocket,    // the socket code loaded is not the chip's
  NoVcc,          // the chip had no supply
  NoVppLevel,     // VppSwitch on with no VppLevel selected
  VppTooLow,      // a lower voltage than the chip needs
  DataNotDriven,  // PortB was an input: nothing drove the data lines
  Unstable,       // address, data or voltage changed during the pulse
  Locked,         // a locked 8751 takes no programming
};

struct PulseRecord {
  std::int64_t startMicros;
  std::int64_t widthMicros;
  std::uint32_t address;  // as the chip saw it
  std::uint8_t value;     // on the data lines
  Vpp vpp;
  PulseEffect effect;
};

enum class WarningKind : std::uint8_t {
  VppWithoutVcc,   // programming voltage on while Vcc is off
  OutputsOnUnderVpp,  // chip selected with outputs on while the programming voltage is on
  LongPulse,       // a program pulse longer than 100 ms
  OverVoltage,     // a higher programming voltage than the chip takes: it is damaged
  LeftPowered,     // the run ended with Vcc on
  ChipChangedPowered,  // a chip taken out or put in with Vcc on
};

struct Warning {
  std::int64_t atMicros;
  WarningKind kind;
  std::string text;
};

}  // namespace q19::cardsim
