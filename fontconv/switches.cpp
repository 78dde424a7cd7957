// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/switches.h"

#include <algorithm>
#include <cstdint>

namespace q19::fontconv {

// Turns the text of a switch block into letter positions and a set of allowed codes, and picks the
// write format from them. ParseSwitchBlock walks the text once, gathering an A range in a Range
// until the next letter or the end closes it and ApplyRange adds it to the set. The state is reset
// first and changed along the way, so a fault leaves it partly filled. FormatToWrite relies on the
// parser's last step, which leaves at most one of L, T and S set.
WriteFormat SwitchState::FormatToWrite() const {
  if (L != 0) return WriteFormat::LaserJet;
  if (T != 0) return WriteFormat::Text;
  if (S != 0) return WriteFormat::Screen;
  return WriteFormat::None;
}

namespace {

// Checked after each digit, so a number reaches at most 32767 * 10 + 9 before it is refused and
// cannot overflow.
constexpr std::int32_t kMaxRangeNumber = 32767;

// One A range while it is being read: "A" first ["-" second].
struct Range {
  std::int32_t first = 0;
  bool firstDigits = false;
  std::int32_t second = 0;
  bool secondDigits = false;
  bool dash = false;
};

// Ends may come in either order, and codes above 255 are dropped without a fault: 250-300 sets 250
// to 255, and 300 alone sets nothing. Without a dash the first number is both ends.
bool ApplyRange(const Range& r, std::bitset<256>& allowed) {
  if (!r.firstDigits || (r.dash && !r.secondDigits)) return false;
  std::int32_t low = r.first;
  std::int32_t high = r.dash ? r.second : r.first;
  if (high < low) std::swap(low, high);
  for (std::int32_t code = low; code <= high && code < 256; ++code)
    allowed.set(static_cast<std::size_t>(code));
  return true;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

SwitchParse ParseSwitchBlock(std::string_view block, SwitchState& state) {
  state.L = state.T = state.S = state.I = state.O = 0;
  state.allowedCodes.set();
  bool inRange = false;
  bool firstA = true;
  Range range;
  const auto fault = [](std::size_t at) { return SwitchParse{false, at}; };

  // Runs one step past the text, so that a range still open at the end is applied or refused too.
  for (std::size_t i = 0; i <= block.size(); ++i) {
    const std::size_t position = i + 1;
    if (i == block.size()) {
      if (inRange && !ApplyRange(range, state.allowedCodes)) return fault(block.size());
      break;
    }
    const char c = Upper(block[i]);
    if (c == 'L' || c == 'T' || c == 'S' || c == 'I' || c == 'O' || c == 'A') {
      if (inRange && !ApplyRange(range, state.allowedCodes)) return fault(position);
      inRange = false;
    }
    switch (c) {
      case 'L': state.L = position; break;
      case 'T': state.T = position; break;
      case 'S': state.S = position; break;
      case 'I': state.I = position; break;
      case 'O': state.O = position; break;
      case 'A':
        // The first A empties the full set and later ones add to it: "a65a70" allows 65 and 70.
        if (firstA) state.allowedCodes.reset();
        firstA = false;
        inRange = true;
        range = Range{};
        break;
      case '-':
        if (!inRange || !range.firstDigits || range.dash) return fault(position);
        range.dash = true;
        break;
      default: {
        if (!inRange || c < '0' || c > '9') return fault(position);
        std::int32_t& value = range.dash ? range.second : range.first;
        value = value * 10 + (c - '0');
        if (value > kMaxRangeNumber) return fault(position);
        (range.dash ? range.secondDigits : range.firstDigits) = true;
        break;
      }
    }
  }

  // Only the write letter placed last counts.
  const std::size_t last = std::max({state.L, state.T, state.S});
  // For "lts" the positions are 1, 2 and 3, so L and T are cleared; with no write letter all three
  // are 0 already.
  if (state.L != last) state.L = 0;
  if (state.T != last) state.T = 0;
  if (state.S != last) state.S = 0;
  return {};
}

}  // namespace q19::fontconv
