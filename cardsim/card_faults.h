// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the emulated card and its chip, chosen by name with --fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q19::cardsim {

struct CardFaults {
  bool noCard = false;                   // nothing at 0x340-0x343: every read 0xFF
  std::uint8_t stuckA = 0;               // PortA bits that always read 1
  std::uint8_t stuckB = 0;               // PortB bits that always read 1
  std::uint8_t stuckC = 0;               // PortC bits that always read 1
  bool vccDead = false;                  // the supply gives nothing: PortB 0x00 with Vcc on
  std::optional<std::uint8_t> vccWrong;  // a wrong supply: undriven PortB reads this with Vcc on
  std::vector<std::uint32_t> weakCells;   // chip cells that never verify
  std::vector<std::uint32_t> stuckCells;  // chip cells stuck at 0x00

  bool Any() const {
    return noCard || stuckA || stuckB || stuckC || vccDead || vccWrong || !weakCells.empty() ||
           !stuckCells.empty();
  }
};

// Adds the fault NAME of --fault=NAME; returns an error text ("" when it is taken).
std::string AddFault(std::string_view name, CardFaults& faults);

}  // namespace q19::cardsim
