// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/psf.h"

#include <gtest/gtest.h>

#include "q19font/test_support.h"

namespace q19::font {
namespace {

using testing::Cells;
using testing::Psf1;

// Tests the PSF reader and writer on fonts built byte by byte in memory. Good fonts are parsed,
// compared field by field and encoded again, which must give the same bytes; broken ones must
// yield no font and an exact reason. Word and Psf2Header build PSF2 headers independently of the
// encoder, so that a mistake shared by reader and writer would still show.
std::string Word(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The defaults make a consistent header, so a test can spoil one field and leave the rest right. A
// charSize of 0 means computed: 3 rows of 12 pixels give 3 * 2 = 6.
std::string Psf2Header(std::uint32_t flags, std::uint32_t count, std::uint32_t height, std::uint32_t width,
                       std::uint32_t charSize = 0, std::uint32_t headerSize = 32, std::uint32_t version = 0) {
  if (charSize == 0) charSize = height * ((width + 7) / 8);
  return "\x72\xb5\x4a\x86" + Word(version) + Word(headerSize) + Word(flags) + Word(count) + Word(charSize) +
         Word(height) + Word(width);
}

TEST(Psf, Psf1WithoutTable) {
  const std::string cells = Cells(16);
  const PsfParse p = ParsePsf(Psf1(16, cells));
  ASSERT_TRUE(p.font) << p.error;
  EXPECT_EQ(p.font->version, 1);
  EXPECT_EQ(p.font->count, 256u);
  EXPECT_EQ(p.font->width, 8u);
  EXPECT_EQ(p.font->height, 16u);
  EXPECT_FALSE(p.font->table);
  EXPECT_EQ(std::string(p.font->bitmaps.begin(), p.font->bitmaps.end()), cells);
  EXPECT_EQ(EncodePsf(*p.font), Psf1(16, cells));
}

TEST(Psf, Psf1TableWithSequences) {
  // Glyph 0: U+0041 U+0391, then the sequence U+0041 U+030A; the others: nothing.
  std::string table = std::string("\x41\x00\x91\x03\xfe\xff\x41\x00\x0a\x03\xff\xff", 12);
  // Glyphs without characters still need their end marks, 255 of them here.
  for (int g = 1; g < 256; ++g) table += "\xff\xff";
  // Mode 06 sets the table and sequence bits. The encoder works out both from the contents, so the
  // bytes compare equal at the end only if it arrives at 06 again.
  std::string bytes = std::string("\x36\x04\x06\x08", 4) + Cells(8) + table;
  const PsfParse p = ParsePsf(bytes);
  ASSERT_TRUE(p.font) << p.error;
  ASSERT_TRUE(p.font->table);
  EXPECT_EQ((*p.font->table)[0], (GlyphUnicode{U"\u0041\u0391", {U"\u0041\u030A"}}));
  EXPECT_EQ((*p.font->table)[255], GlyphUnicode{});
  EXPECT_EQ(EncodePsf(*p.font), bytes);
}

TEST(Psf, Psf2WithUtf8TableRoundTrips) {
  PsfFont f;
  f.version = 2;
  f.width = 12;
  f.height = 3;
  f.count = 3;
  // Three glyphs of 6 bytes, numbered so that a shifted byte shows.
  f.bitmaps = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  f.table = std::vector<GlyphUnicode>{{U"\u263A", {}}, {U"", {U"e\u0301", U"E\u0301"}}, {U"\U0001F600", {}}};
  const std::string bytes = EncodePsf(f);
  EXPECT_EQ(bytes.substr(0, 32), Psf2Header(1, 3, 3, 12));
  // The table starts at 50, after header and bitmaps. The second glyph has no single characters,
  // so its entry opens with a start mark. The literal is split before e and E, which are hex
  // digits.
  EXPECT_EQ(bytes.substr(32 + 18), "\xe2\x98\xba\xff\xfe" "e\xcc\x81\xfe" "E\xcc\x81\xff\xf0\x9f\x98\x80\xff");
  const PsfParse p = ParsePsf(bytes);
  ASSERT_TRUE(p.font) << p.error;
  EXPECT_EQ(p.font->table, f.table);
  EXPECT_EQ(p.font->bitmaps, f.bitmaps);
  // Rows of two bytes, the leftmost pixel in the high bit: row 1 of glyph 0 is 03 04.
  EXPECT_TRUE(p.font->Pixel(0, 7, 0));
  EXPECT_FALSE(p.font->Pixel(0, 5, 1));
  EXPECT_TRUE(p.font->Pixel(0, 6, 1));
  EXPECT_TRUE(p.font->Pixel(0, 7, 1));
  EXPECT_FALSE(p.font->Pixel(0, 8, 1));
}

TEST(Psf, BrokenFontsSayWhy) {
  const std::string cells2 = std::string(2 * 2, '\x55');
  // Each input is meant to fail at one check, so the order of the checks in the parser matters.
  // The 65536-row font needs no glyph bytes because its sides are refused first, and a header size
  // of 100 fails since the file has 36 bytes. Three glyphs of 2 bytes need 6 where 4 are given.
  // The two large tables hold 1,048,577 items, one past the limit: start marks in one, code points
  // in the other.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x36\x04\x00", 3), "the PSF1 header ends early"},
      {Psf1(16, Cells(16).substr(1)), "the glyphs end early"},
      {Psf1(0, ""), "glyphs of height 0"},
      {std::string("\x36\x04\x08\x10", 4) + Cells(16), "unknown PSF1 mode bits"},
      {std::string("\x36\x04\x02\x10", 4) + Cells(16) + "\x41", "the Unicode table is broken or ends early"},
      {Psf2Header(0, 2, 2, 8).substr(0, 31), "the PSF2 header ends early"},
      {Psf2Header(0, 2, 2, 8, 0, 32, 1) + cells2, "unknown PSF2 version 1"},
      {Psf2Header(0, 2, 2, 8, 3) + cells2, "bytes per glyph do not match width and height"},
      {Psf2Header(0, 2, 2, 8, 0, 31) + cells2, "a PSF2 header size out of the file"},
      {Psf2Header(0, 2, 2, 8, 0, 100) + cells2, "a PSF2 header size out of the file"},
      {Psf2Header(0, 0, 2, 8) + cells2, "0 glyphs"},
      {Psf2Header(0, 0xFFFFFFFF, 2, 8) + cells2, "4294967295 glyphs"},
      {Psf2Header(0, 2, 0x10000, 8), "glyphs of 8 x 65536 pixels"},
      {Psf2Header(0, 3, 2, 8) + cells2, "the glyphs end early"},
      {Psf2Header(1, 2, 2, 8) + cells2 + "\xff", "the Unicode table is broken or ends early"},
      {Psf2Header(1, 2, 2, 8) + cells2 + "\xff\xc0\x80\xff", "the Unicode table is broken or ends early"},  // overlong
      {"not a font", "not a PSF font"},
      // A table past a million marks: a few kilobytes compressed must not take gigabytes.
      {Psf2Header(1, 1, 2, 8) + cells2.substr(0, 2) + std::string((1 << 20) + 1, '\xfe') + "\xff",
       "a Unicode table larger than any font's"},
      {std::string("\x36\x04\x02\x10", 4) + Cells(16) + std::string(2 * ((1 << 20) + 1), '\x41') +
           std::string(2 * 256, '\xff'),
       "a Unicode table larger than any font's"},
  };
  for (const auto& [bytes, why] : cases) {
    const PsfParse p = ParsePsf(bytes);
    EXPECT_FALSE(p.font) << why;
    // Compared whole, since users see this text after the file's name.
    EXPECT_EQ(p.error, why);
  }
}

TEST(Psf, Psf1Of512Glyphs) {
  const std::string cells = Cells(8) + Cells(8);
  const PsfParse p = ParsePsf(std::string("\x36\x04\x01\x08", 4) + cells);
  ASSERT_TRUE(p.font) << p.error;
  EXPECT_EQ(p.font->count, 512u);
  // The encoder has no stored mode to copy: it sets the 512 bit from the count.
  EXPECT_EQ(EncodePsf(*p.font), std::string("\x36\x04\x01\x08", 4) + cells);
}

}  // namespace
}  // namespace q19::font
