// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/pin_levels.h"

#include "cardsim/chip_kind.h"

namespace q19::cardsim {
namespace {

enum class Signal : std::uint8_t {
  Address,        // chip address bit `bit` (latches and AddressLine16)
  Data,           // data line `bit`
  ChipEnable,
  OutputEnable,
  Program,
  Vcc,
  Vpp,
  VppWithOutputEnable,  // the programming voltage, while OutputEnableLine is high
};

// One row ties a pin, numbered from 1, to a signal. `bit` matters only for Address and Data. A pin
// may have several rows, as pin 28 does, but their code masks must not overlap, or the later row
// would win.
struct Wire {
  std::uint8_t pin;
  Signal signal;
  std::uint8_t bit;
  std::uint8_t codes;  // socket codes it holds for, as a mask of 1 << code
};

// Codes({1, 3, 6}) gives 0x02 | 0x08 | 0x40 = 0x4A. A code must lie in 0 to 7 to fit the byte.
constexpr std::uint8_t Codes(std::initializer_list<int> list) {
  std::uint8_t mask = 0;
  for (int code : list) mask = static_cast<std::uint8_t>(mask | (1u << code));
  return mask;
}

using enum Signal;
constexpr std::uint8_t k1 = Codes({1});
constexpr std::uint8_t k12 = Codes({1, 2});
constexpr std::uint8_t k136 = Codes({1, 3, 6});
constexpr std::uint8_t k2to6 = Codes({2, 3, 4, 5, 6});
constexpr std::uint8_t k3to6 = Codes({3, 4, 5, 6});

// The card's wiring of the socket, line by line.
constexpr Wire kWires[] = {
    {12, Address, 0, k1}, {11, Address, 1, k1}, {10, Address, 2, k1}, {9, Address, 3, k1},
    {8, Address, 4, k1},  {7, Address, 5, k1},  {6, Address, 6, k1},  {5, Address, 7, k1},
    {13, Data, 0, k1},    {14, Data, 1, k1},    {15, Data, 2, k1},    {17, Data, 3, k1},
    {18, Data, 4, k1},    {19, Data, 5, k1},    {20, Data, 6, k1},    {21, Data, 7, k1},
    {22, ChipEnable, 0, k1},
    {23, Address, 10, k1},
    {24, OutputEnable, 0, k136},
    {26, Address, 9, k1},
    {27, Address, 8, k1},
    {25, Address, 11, k2to6},
    {4, Address, 12, Codes({3})},
    {28, Address, 13, k3to6},
    {29, Program, 0, Codes({3})},
    {29, Address, 14, Codes({4, 5, 6})},
    {3, Address, 15, Codes({5, 6})},
    {2, Address, 16, Codes({6})},
    {28, Vcc, 0, k12}, {30, Vcc, 0, k12}, {32, Vcc, 0, k12},
    {30, Vcc, 0, k3to6}, {32, Vcc, 0, k3to6},
    {1, Vpp, 0, k1}, {25, Vpp, 0, k1},
    {1, Vpp, 0, Codes({2, 5})}, {24, VppWithOutputEnable, 0, Codes({2, 5})},
    {1, Vpp, 0, Codes({3, 4})}, {3, Vpp, 0, Codes({3, 4})},
    {1, Vpp, 0, Codes({6})},
};

PinLevel Logic(bool high) { return high ? PinLevel::LevelHigh : PinLevel::LevelLow; }

PinLevel VppLevel(const CardLines& lines) {
  // Without VppSwitch, or with no level selected, the wiring does not say what the pin holds.
  if (!lines.VppSwitchOn()) return PinLevel::LevelUnknown;
  // There is no default label, so a compiler that checks enum switches can point out a new Vpp
  // value left out here.
  switch (VppFromControl(lines.control)) {
    case Vpp::V12_5: return PinLevel::LevelVpp12;
    case Vpp::V21: return PinLevel::LevelVpp21;
    case Vpp::V25: return PinLevel::LevelVpp25;
    case Vpp::None: break;
  }
  return PinLevel::LevelUnknown;
}

// The order of the tests matters: a supply that is off reads low whatever its fault, and a dead
// one reads low even when switched on.
PinLevel VccLevel(const CardLines& lines, SupplyState supply) {
  if (!lines.VccOn() || supply == SupplyState::Dead) return PinLevel::LevelLow;
  // A wrong supply, once on, is neither 5 V nor 6 V, so the 6 V bit is not looked at.
  if (supply == SupplyState::Wrong) return PinLevel::LevelUnknown;
  return (lines.control & kVcc6VBit) ? PinLevel::LevelVcc6 : PinLevel::LevelVcc5;
}

PinLevel LevelOf(const Wire& wire, const CardLines& lines, std::uint8_t data, SupplyState supply) {
  switch (wire.signal) {
    // The shift reaches bit 16, which socket code 6 wires to pin 2.
    case Address: return Logic((lines.Address() >> wire.bit) & 1);
    case Data: return Logic((data >> wire.bit) & 1);
    case ChipEnable: return Logic(lines.ChipEnableHigh());
    case OutputEnable: return Logic(lines.OutputEnableHigh());
    case Program: return Logic(lines.ProgramLineHigh());
    case Vcc: return VccLevel(lines, supply);
    case Vpp: return VppLevel(lines);
    case VppWithOutputEnable:
      // With OutputEnableLine low the pin is reported as unknown, not as a logical 0. Codes 2 and
      // 5 share pin 24 this way.
      return lines.OutputEnableHigh() ? VppLevel(lines) : PinLevel::LevelUnknown;
  }
  return PinLevel::LevelUnknown;
}

}  // namespace

SocketPins SocketPinLevels(const CardLines& lines, std::uint8_t dataLines, SupplyState supply) {
  SocketPins pins;
  // Pins without a row for the current code keep this value, as pins 16 and 31 do for every code.
  pins.fill(PinLevel::LevelUnknown);
  // Code 3 gives 0x08, which is then matched against each row's mask. Code 0 gives 0x01, which no
  // row has, so all 32 pins stay unknown.
  const unsigned codeBit = 1u << lines.SocketCode();
  for (const Wire& wire : kWires) {
    if (wire.codes & codeBit) pins[wire.pin - 1u] = LevelOf(wire, lines, dataLines, supply);
  }
  return pins;
}

// Each level has its own name, so comparing names is as strict as comparing levels.
std::string_view PinLevelName(PinLevel level) {
  switch (level) {
    case PinLevel::LevelLow: return "logical 0";
    case PinLevel::LevelHigh: return "logical 1";
    case PinLevel::LevelVcc5: return "Vcc 5 V";
    case PinLevel::LevelVcc6: return "Vcc 6 V";
    case PinLevel::LevelVpp12: return "Vpp 12.5 V";
    case PinLevel::LevelVpp21: return "Vpp 21 V";
    case PinLevel::LevelVpp25: return "Vpp 25 V";
    case PinLevel::LevelUnknown: break;
  }
  return "unknown";
}

}  // namespace q19::cardsim
