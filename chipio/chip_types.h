// SPDX-License-Identifier: GPL-3.0-or-later
// The chip types the card programs and the kinds of chip they cover, as data, and the
// three programming voltages.
//
// A chip type is what the card and the algorithms need (size, socket code, pulse line,
// overprogram pulse, bus); a kind is a chip as the user names it with -c, with the
// voltage its datasheet asks for. The 2764A and 27128A are the 12.5 V variants of the
// 2764 and 27128: the same type, another voltage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace q19::chipio {

// Which control line carries the programming pulse.
enum class PulseLine : std::uint8_t {
  ChipEnableHigh,  // ChipEnableLine, active high (2716)
  ChipEnableLow,   // ChipEnableLine, active low (2732, 27256, 27512)
  ProgramLow,      // ProgramLine, active low with the chip selected (2764, 27128, 271001, 8751)
  Cycle8755,       // one 50 ms cycle on VppSwitch (8755A)
};

struct ChipTypeEntry {
  std::string_view kindName;   // the kind of the type's own voltage, as -c names it
  std::int32_t size;           // bytes; chip addresses are 0 .. size - 1
  std::uint8_t socketCode;     // into ControlLatch bits 0-2 at power-up
  PulseLine pulse;
  bool overprogram;            // a 3 x n ms pulse after the 1 ms series
  bool addressLine16;          // address bit 16 on PortC bit 7
  bool multiplexed;            // address on PortB/PortA with a latch pulse (8755A)
};

inline constexpr std::uint8_t ChipTypeCount = 9;
inline constexpr std::uint8_t Chip2716 = 0, Chip2764 = 2, Chip27256 = 4, Chip271001 = 6,
                              Chip8751 = 7, Chip8755A = 8;

// In kestrel's menu order, which is also the ChipIndex of its settings file.
inline constexpr std::array<ChipTypeEntry, ChipTypeCount> ChipTypeTable = {{
    {"2716", 0x800, 1, PulseLine::ChipEnableHigh, true, false, false},
    {"2732", 0x1000, 2, PulseLine::ChipEnableLow, true, false, false},
    {"2764", 0x2000, 3, PulseLine::ProgramLow, false, false, false},
    {"27128", 0x4000, 3, PulseLine::ProgramLow, false, false, false},
    {"27256", 0x8000, 4, PulseLine::ChipEnableLow, false, false, false},
    {"27512", 0x10000, 5, PulseLine::ChipEnableLow, false, false, false},
    {"271001", 0x20000, 6, PulseLine::ProgramLow, false, true, false},
    {"8751", 0x1000, 3, PulseLine::ProgramLow, false, false, false},
    {"8755A", 0x800, 3, PulseLine::Cycle8755, false, false, true},
}};

// Pre: index < ChipTypeCount (the settings reader keeps it so).
constexpr const ChipTypeEntry& ChipTypeAt(std::uint8_t index) { return ChipTypeTable[index]; }

struct VppEntry {
  std::string_view label;  // "12.5": in volts, without the unit
  std::uint8_t levelBits;  // VppLevel in ControlLatch bits 5-6
};

inline constexpr std::uint8_t VppCount = 3;
inline constexpr std::uint8_t Vpp12_5 = 0, Vpp21 = 1, Vpp25 = 2;
inline constexpr std::array<VppEntry, VppCount> VppTable = {{
    {"12.5", 0x40},
    {"21", 0x20},
    {"25", 0x60},
}};

// The entry of a VppIndex; an index outside the table takes the first entry.
constexpr const VppEntry& VppAt(std::uint8_t index) { return VppTable[index < VppCount ? index : 0]; }

// The VppIndex of a label ("12.5", "21", "25"); nothing for any other text.
std::optional<std::uint8_t> FindVpp(std::string_view label);

struct ChipKind {
  std::string_view name;  // as -c and --socket take it
  std::uint8_t type;      // its row of ChipTypeTable
  std::uint8_t vpp;       // the VppIndex its datasheet asks for
};

inline constexpr std::uint8_t ChipKindCount = 11;
inline constexpr std::array<ChipKind, ChipKindCount> ChipKindTable = {{
    {"2716", 0, Vpp25},    {"2732", 1, Vpp25},    {"2764", 2, Vpp21},
    {"2764A", 2, Vpp12_5}, {"27128", 3, Vpp21},   {"27128A", 3, Vpp12_5},
    {"27256", 4, Vpp12_5}, {"27512", 5, Vpp12_5}, {"271001", 6, Vpp12_5},
    {"8751", 7, Vpp21},    {"8755A", 8, Vpp25},
}};

// Case-insensitive ("2764a" is the 2764A); nothing for an unknown name.
const ChipKind* FindChipKind(std::string_view name);

}  // namespace q19::chipio
