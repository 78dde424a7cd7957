// The nine chip kinds and the three programming voltages, as data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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
  std::string_view menuEntry;  // item of the chip type submenu
  std::string_view helpLine;
  std::string_view name;       // status line and window titles, up to 7 characters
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

inline constexpr std::array<ChipTypeEntry, ChipTypeCount> ChipTypeTable = {{
    {"1. 2716", " 2K x 8", " i2716 ", 0x800, 1, PulseLine::ChipEnableHigh, true, false, false},
    {"2. 2732", " 4K x 8", " i2732 ", 0x1000, 2, PulseLine::ChipEnableLow, true, false, false},
    {"3. 2764", " 8K x 8", " i2764 ", 0x2000, 3, PulseLine::ProgramLow, false, false, false},
    {"4. 27128", " 16K x 8", "i27128 ", 0x4000, 3, PulseLine::ProgramLow, false, false, false},
    {"5. 27256", " 32K x 8", "i27256 ", 0x8000, 4, PulseLine::ChipEnableLow, false, false, false},
    {"6. 27512", " 64K x 8", "i27512 ", 0x10000, 5, PulseLine::ChipEnableLow, false, false, false},
    {"7. 271001", " 128K x 8", "i271001", 0x20000, 6, PulseLine::ProgramLow, false, true, false},
    {"8. 8751", " Single chip computer with 4K EPROM", "i8751", 0x1000, 3, PulseLine::ProgramLow,
     false, false, false},
    {"9. 8755A", " 2K x 8 EPROM with I/O ports", "i8755A ", 0x800, 3, PulseLine::Cycle8755, false,
     false, true},
}};

// Pre: index < ChipTypeCount (the settings reader keeps it so).
constexpr const ChipTypeEntry& ChipTypeAt(std::uint8_t index) { return ChipTypeTable[index]; }

struct VppEntry {
  std::string_view label;  // "12.5": the status line adds "v"
  std::uint8_t levelBits;  // VppLevel in ControlLatch bits 5-6
};

inline constexpr std::uint8_t VppCount = 3;
inline constexpr std::array<VppEntry, VppCount> VppTable = {{
    {"12.5", 0x40},
    {"21", 0x20},
    {"25", 0x60},
}};

// The entry of a VppIndex; an index outside the table takes the first entry.
constexpr const VppEntry& VppAt(std::uint8_t index) { return VppTable[index < VppCount ? index : 0]; }

// "1. 12.5v", "2. 21v", "3. 25v".
std::string VppMenuEntry(std::uint8_t index);

}  // namespace q19::chipio
