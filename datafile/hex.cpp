// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/hex.h"

namespace q19::datafile {

std::string Hex8(std::uint32_t value) {
  std::string text;
  AppendHex(text, value, 8);
  return text;
}

std::string Hex2(std::uint8_t value) {
  std::string text;
  AppendHex(text, value, 2);
  return text;
}

std::optional<std::int32_t> ParseHex(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  int significant = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;  // blanks inside, signs, a radix mark, any other character
    if (significant > 0 || digit != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);  // eight digits with the top bit set: negative
}

std::string HexPreset(std::int32_t value) {
  std::string text;
  AppendHex(text, static_cast<std::uint32_t>(value), 5);
  return text;
}

}  // namespace q19::datafile
