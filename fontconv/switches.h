// SPDX-License-Identifier: GPL-3.0-or-later
// Switch blocks: the arguments that begin with "/" and set how the files after them are handled.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

namespace q19::fontconv {

enum class WriteFormat { None, LaserJet, Text, Screen };

// The state of the current block. A letter's field is its 1-based position in the block text
// (the character after "/" is 1), 0 when absent; a letter given twice keeps the later position.
struct SwitchState {
  std::size_t L = 0;  // write LaserJet
  std::size_t T = 0;  // write text
  std::size_t S = 0;  // write screen font
  std::size_t I = 0;  // ignore the descriptor of the files read
  std::size_t O = 0;  // overwrite existing targets without asking
  std::bitset<256> allowedCodes = std::bitset<256>().set();
  bool pendingWrite = false;  // a block with L, T or S waits for its target's name

  bool Allowed(int code) const { return code >= 0 && code < 256 && allowedCodes.test(static_cast<std::size_t>(code)); }
  WriteFormat FormatToWrite() const;
};

struct SwitchParse {
  bool ok = true;
  std::size_t shown = 0;  // on a fault: how many characters of the block the message shows
};

// Parses the block text after "/" into the five letters and the allowed codes of `state`
// (pendingWrite is left alone). Of L, T and S only the one placed last stays set.
SwitchParse ParseSwitchBlock(std::string_view block, SwitchState& state);

}  // namespace q19::fontconv
