// SPDX-License-Identifier: GPL-3.0-or-later
#include "charset/cp866.h"

namespace q19::charset {

// Converts text between CP866 and UTF-8 at run time, using the same table and helpers as the
// compile-time literals in the header. Each direction goes through Unicode code points, one
// character at a time.
const std::array<char32_t, 256> kCp866ToUnicode = detail::kTable;

std::optional<std::uint8_t> FromUnicode(char32_t code) {
  const int b = detail::ByteFor(code);
  if (b < 0) return std::nullopt;
  return static_cast<std::uint8_t>(b);
}

// The lead byte marks the length and each later byte carries six bits: 0x0410 becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Cp866ToUtf8(std::string_view bytes) {
  std::string out;
  // Cyrillic letters take two bytes; box-drawing characters take three, so the string may still
  // grow.
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // Console text keeps its control characters (line breaks, bell); only the screen
    // shows them as glyphs.
    if (b < 0x20 || b == 0x7F)
      out.push_back(c);
    else
      AppendUtf8(out, detail::kTable[b]);
  }
  return out;
}

std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto d = detail::DecodeUtf8(utf8.data() + i, utf8.size() - i);
    // Length 1 marks a byte that could not be decoded. A real U+FFFD in the text has length 3 and
    // becomes '?'.
    if (d.code == 0xFFFD && d.length == 1) {
      out.push_back(utf8[i]);
    } else {
      const int b = detail::ByteFor(d.code);
      out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    i += d.length;
  }
  return out;
}

}  // namespace q19::charset
