// The hexadecimal conversions of the prompts and the Intel HEX reader.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "kestrel/shell/boxes.h"

namespace q19::kestrel {

std::optional<std::int32_t> ParseHex(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  int significant = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return std::nullopt;  // blanks inside, signs, a radix mark, any other character
    if (significant > 0 || digit != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);  // eight digits with the top bit set: negative
}

std::string HexPreset(std::int32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<std::uint32_t>(value));
  return std::string(digits + 3, 5);
}

}  // namespace q19::kestrel
