// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/utf8.h"

#include "charset/cp866.h"

namespace q19::font {

// Decodes one code point per call and moves `at` only on success, so after an empty result the
// caller must move on or stop itself; appending goes straight to the charset code's AppendUtf8.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[at]);
  const int extra = b0 < 0x80 ? 0 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : b0 >= 0xE0 && b0 < 0xF0 ? 2
                                  : b0 >= 0xF0 && b0 < 0xF5 ? 3 : -1;
  if (extra < 0 || text.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
  char32_t code = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (b & 0x3F);
  }
  // The least value allowed for each count of extra bytes: E0 80 80 decodes to 0, below 0x800, and
  // is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(extra) + 1;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) { charset::AppendUtf8(out, code); }

}  // namespace q19::font
