// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 866: the byte encoding of every text the programs show or store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q19::charset {

// Unicode code point of each CP866 byte. 0x01-0x1F and 0x7F are the PC's glyphs, as the
// screen shows them; 0x00 is the empty cell.
extern const std::array<char32_t, 256> kCp866ToUnicode;

constexpr char32_t ToUnicode(std::uint8_t byte);

// The CP866 byte that shows `code`, if the code page has one. Printable ASCII maps to itself.
std::optional<std::uint8_t> FromUnicode(char32_t code);

// CP866 bytes as UTF-8 (console output, terminal cells).
std::string Cp866ToUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t code);

// UTF-8 to CP866; code points the page lacks become '?'. Invalid UTF-8 bytes pass through.
std::string Utf8ToCp866(std::string_view utf8);

namespace detail {

// The same table as kCp866ToUnicode, usable in constant expressions.
constexpr std::array<char32_t, 256> kTable = {
    // 0x00
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    // 0x50
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    // 0x60
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    // 0x70
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80  А Б В Г Д Е Ж З И Й К Л М Н О П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0x90  Р С Т У Ф Х Ц Ч Ш Щ Ъ Ы Ь Э Ю Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0  а б в г д е ж з и й к л м н о п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0  ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0  └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0  ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0  р с т у ф х ц ч ш щ ъ ы ь э ю я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0  Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ nbsp
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Printable ASCII stays itself; 0x00-0x1F in source text are control characters (CR, LF,
// ESC, BEL), kept as bytes rather than read as the PC glyphs.
constexpr int ByteFor(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int b = 0x80; b < 0x100; ++b)
    if (kTable[static_cast<std::size_t>(b)] == code) return b;
  for (int b = 1; b < 0x20; ++b)
    if (kTable[static_cast<std::size_t>(b)] == code) return b;
  if (code == kTable[0x7F]) return 0x7F;
  return -1;
}

struct Decoded {
  char32_t code;
  std::size_t length;
};

constexpr Decoded DecodeUtf8(const char* s, std::size_t n) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || static_cast<std::size_t>(extra) >= n) return {0xFFFD, 1};
  char32_t code = b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, static_cast<std::size_t>(extra) + 1};
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
  consteval std::size_t DecodedLength() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N; i += DecodeUtf8(bytes + i, N - 1 - i).length) ++count;
    return count;
  }
};

template <std::size_t N>
struct Cp866Text {
  char bytes[N + 1]{};
  constexpr std::string_view View() const { return {bytes, N}; }
};

struct NotInCodePage {};  // thrown only during constant evaluation: a compile error

template <Utf8Literal S>
consteval auto Convert() {
  constexpr std::size_t n = S.DecodedLength();
  Cp866Text<n> out;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes); ++at) {
    const Decoded d = DecodeUtf8(S.bytes + i, sizeof(S.bytes) - 1 - i);
    const int b = ByteFor(d.code);
    if (b < 0) throw NotInCodePage{};
    out.bytes[at] = static_cast<char>(b);
    i += d.length;
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kConverted = Convert<S>();

}  // namespace detail

constexpr char32_t ToUnicode(std::uint8_t byte) { return detail::kTable[byte]; }

// "Текст"_cp: the CP866 bytes of a UTF-8 source literal, converted while compiling.
// A character the code page lacks does not compile.
template <detail::Utf8Literal S>
constexpr std::string_view operator""_cp() {
  return detail::kConverted<S>.View();
}

}  // namespace q19::charset
