// SPDX-License-Identifier: GPL-3.0-or-later
// Hexadecimal digits and numbers, as the prompts read them and the screens, the listing and
// the Intel HEX files write them: upper-case digits, no prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q19::datafile {

// The upper-case digit of the low four bits of `value`.
constexpr char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// The value of a digit in either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The low `digits` digits of `value`, most significant first.
inline void AppendHex(std::string& out, std::uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) out.push_back(HexDigit(value >> (4 * i)));
}

// Eight or two digits.
std::string Hex8(std::uint32_t value);
std::string Hex2(std::uint8_t value);

// Hexadecimal digits only, trailing blanks dropped, at most 8 significant digits; eight
// digits with the top bit set give a negative value.
std::optional<std::int32_t> ParseHex(std::string_view text);

// The five-digit preset of a length: eight uppercase digits with the first three dropped.
std::string HexPreset(std::int32_t value);

}  // namespace q19::datafile
