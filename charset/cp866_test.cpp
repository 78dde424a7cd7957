// SPDX-License-Identifier: GPL-3.0-or-later
#include "charset/cp866.h"

#include <gtest/gtest.h>

namespace q19::charset {
namespace {

TEST(Cp866, KnownPoints) {
  struct Case { int byte; char32_t code; };
  // The small letters lie in two runs with graphics between them, so "п" at 0xAF and "р" at 0xE0
  // check both sides of the gap. 0xFF is U+00A0, the no-break space, distinct from the plain space
  // at 0x20.
  const Case cases[] = {
      {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x7F, U'⌂'}, {0x80, U'А'}, {0x9F, U'Я'},
      {0xA0, U'а'}, {0xAF, U'п'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'},
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xD5, U'╒'}, {0xDB, U'█'}, {0xE0, U'р'}, {0xEF, U'я'},
      {0xF0, U'Ё'}, {0xF1, U'ё'}, {0xF6, U'Ў'}, {0xFC, U'№'}, {0xFE, U'■'}, {0xFF, 0xA0},
      {0x41, U'A'}, {0x20, U' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << c.byte);
    EXPECT_EQ(ToUnicode(static_cast<std::uint8_t>(c.byte)), c.code);
    EXPECT_EQ(FromUnicode(c.code), c.byte);
  }
}

TEST(Cp866, EveryByteBeyondAsciiRoundTrips) {
  // An int counter can reach 0x100 and end the loop, where an 8-bit one would wrap to 0.
  for (int b = 0x80; b < 0x100; ++b)
    EXPECT_EQ(FromUnicode(kCp866ToUnicode[static_cast<std::size_t>(b)]), b) << b;
}

TEST(Cp866, SourceLiteralsBecomeCodePageBytes) {
  constexpr std::string_view ru = "Ошибка в C"_cp;
  EXPECT_EQ(ru, std::string_view("\x8E\xE8\xA8\xA1\xAA\xA0 \xA2 C"));
  EXPECT_EQ("╔═╗"_cp, std::string_view("\xC9\xCD\xBB"));
  // Control characters keep their values in a literal, although ToUnicode turns a byte such as
  // 0x01 into a glyph.
  EXPECT_EQ("a\r\n\x07"_cp, std::string_view("a\r\n\x07"));
  static_assert("Привет"_cp.size() == 6);
}

TEST(Cp866, ConsoleConversions) {
  EXPECT_EQ(Cp866ToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2\r\n\x07"), "Привет\r\n\x07");
  EXPECT_EQ(Utf8ToCp866("Файл ☺"), std::string("\x94\xA0\xA9\xAB \x01"));
  // A character outside the code page gives one "?", not one for each of its three UTF-8 bytes.
  EXPECT_EQ(Utf8ToCp866("€"), "?");
}

}  // namespace
}  // namespace q19::charset
