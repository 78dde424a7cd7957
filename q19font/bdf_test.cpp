// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/bdf.h"

#include <gtest/gtest.h>

namespace q19::font {
namespace {

// Exercises the BDF reader and writer on one small font of two glyphs. The tests parse it as it
// stands, put comment lines before it, encode it and parse it again, or alter one spot by text
// replacement and compare the whole error message. The line numbers in those messages count the
// lines of this text, so a line added or taken away here shifts them, and the replaced snippets
// must stay in it word for word. The tests also rely on the one CR LF ending, the absent
// FONT_DESCENT and the second glyph's absent DWIDTH.
const std::string kFont =
    "STARTFONT 2.1\n"
    "FONT -misc-test-medium-r-normal--8-80-75-75-c-60-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 6 8 0 -2\n"
    "STARTPROPERTIES 3\n"
    "FONT_ASCENT 6\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "DWIDTH 6 0\n"
    "BBX 3 2 1 0\n"
    "BITMAP\n"
    "40\n"
    "E0\r\n"
    "ENDCHAR\n"
    "STARTCHAR noname\n"
    "ENCODING -1 200\n"
    "BBX 9 1 0 0\n"
    "BITMAP\n"
    "FF80\n"
    "ENDCHAR\n"
    "ENDFONT\n";

TEST(Bdf, CommentsBeforeStartFontAreReadOver) {
  // As console-cyrillic's fonts for dosemu begin; bdftopcf reads them.
  const std::string font = "COMMENT vga\n\nCOMMENT\n" + kFont;
  EXPECT_TRUE(LooksLikeBdf(font));
  const BdfParse p = ParseBdf(font);
  ASSERT_TRUE(p.font) << p.error;
  EXPECT_EQ(p.font->glyphs.size(), 2u);
  EXPECT_FALSE(LooksLikeBdf("COMMENT only\n"));
  // The keyword has to match as a whole word: COMMENTARY only begins like COMMENT, so it is not
  // read over.
  EXPECT_FALSE(LooksLikeBdf("COMMENTARY\nSTARTFONT 2.1\n"));
}

TEST(Bdf, ReadsTheBoxPropertiesAndGlyphs) {
  const BdfParse p = ParseBdf(kFont);
  ASSERT_TRUE(p.font) << p.error;
  const BdfFont& f = *p.font;
  EXPECT_EQ(f.name, "-misc-test-medium-r-normal--8-80-75-75-c-60-iso10646-1");
  EXPECT_EQ(f.box.width, 6);
  EXPECT_EQ(f.box.y, -2);
  EXPECT_EQ(f.ascent, 6);
  // The box starts at y = -2, two rows below the baseline, which gives a descent of 2.
  EXPECT_EQ(f.descent, 2);  // from the box when the property is missing
  EXPECT_TRUE(f.Unicode());
  ASSERT_EQ(f.glyphs.size(), 2u);
  EXPECT_EQ(f.glyphs[0].encoding, 65);
  EXPECT_EQ(f.glyphs[0].box.x, 1);
  // Three pixels fit one byte per row, leftmost pixel in the highest bit: 0x40 is ".#." and 0xE0
  // is "###".
  EXPECT_EQ(f.glyphs[0].rows, (std::vector<std::uint8_t>{0x40, 0xE0}));
  EXPECT_EQ(f.glyphs[1].encoding, -1);
  EXPECT_EQ(f.glyphs[1].other, 200);     // the second number of ENCODING -1 n
  EXPECT_EQ(f.glyphs[1].advance, 6);     // the box's width without DWIDTH
  // Nine pixels take (9 + 7) / 8 = 2 bytes; FF80 sets exactly those nine bits.
  EXPECT_EQ(f.glyphs[1].rows, (std::vector<std::uint8_t>{0xFF, 0x80}));
}

TEST(Bdf, WhatIsWrittenReadsBack) {
  BdfFont f = *ParseBdf(kFont).font;
  f.descent = 2;
  const BdfParse back = ParseBdf(EncodeBdf(f));
  ASSERT_TRUE(back.font) << back.error;
  EXPECT_EQ(back.font->name, f.name);
  EXPECT_EQ(back.font->registry, "ISO10646");
  ASSERT_EQ(back.font->glyphs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.font->glyphs[i].rows, f.glyphs[i].rows);
    EXPECT_EQ(back.font->glyphs[i].encoding, f.glyphs[i].encoding);
    EXPECT_EQ(back.font->glyphs[i].box.x, f.glyphs[i].box.x);
  }
}

TEST(Bdf, AGlyphOfNoWidthKeepsItsRowLines) {
  BdfFont f = *ParseBdf(kFont).font;
  // A width of 0 gives (0 + 7) / 8 = 0 bytes a row, so `rows` is empty while the height still
  // promises three row lines. Writer and reader must agree on them, or the second glyph, compared
  // below, would be misread.
  f.glyphs[0].box = {0, 3, 0, 0};
  f.glyphs[0].rows.clear();
  const BdfParse back = ParseBdf(EncodeBdf(f));
  ASSERT_TRUE(back.font) << back.error;
  EXPECT_EQ(back.font->glyphs[0].box.height, 3);
  EXPECT_EQ(back.font->glyphs[1].rows, f.glyphs[1].rows);
}

TEST(Bdf, BrokenFontsNameTheirLine) {
  const auto replace = [](std::string from, std::string to) {
    std::string s = kFont;
    // Only the first match is replaced. A snippet that kFont no longer holds makes `find` return
    // npos and `replace` throw, so a stale case cannot pass unnoticed.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::pair<std::string, std::string> cases[] = {
      {"STARTFONX 2.1\n", "line 1: not a BDF font"},
      {"STARTFONT 2.1\n", "line 1: the font ends without ENDFONT"},
      {replace("FONTBOUNDINGBOX 6 8 0 -2", "FONTBOUNDINGBOX 6 x 0 -2"), "line 4: a bad FONTBOUNDINGBOX"},
      {replace("FONTBOUNDINGBOX 6 8 0 -2", "FONTBOUNDINGBOX 6 99999 0 -2"), "line 4: a bad FONTBOUNDINGBOX"},
      {replace("FONTBOUNDINGBOX 6 8 0 -2\n", ""), "line 10: a glyph before FONTBOUNDINGBOX"},
      {replace("BBX 3 2 1 0", "BBX 3 -2 1 0"), "line 14: a bad BBX"},
      {replace("E0\r\n", "E\n"), "line 17: a bad BITMAP row"},
      {replace("E0\r\n", "G0\n"), "line 17: a bad BITMAP row"},
      {replace("FF80", "FF"), "line 23: a bad BITMAP row"},
      {replace("ENDCHAR\nSTARTCHAR noname", "STARTCHAR noname"), "line 18: a glyph without ENDCHAR"},
      {replace("BBX 9 1 0 0\n", ""), "line 21: a BITMAP before BBX"},
      {replace("BBX 9 1 0 0\nBITMAP\nFF80\n", ""), "line 21: a glyph without BBX"},
      {replace("ENCODING 65", "ENCODING x"), "line 12: a bad ENCODING"},
      {kFont.substr(0, kFont.find("ENDFONT")), "line 24: the font ends without ENDFONT"},
      {kFont.substr(0, kFont.find("E0")), "line 16: the font ends inside a BITMAP"},
  };
  for (const auto& [bytes, why] : cases) {
    const BdfParse p = ParseBdf(bytes);
    EXPECT_FALSE(p.font) << why;
    EXPECT_EQ(p.error, why);
  }
}

}  // namespace
}  // namespace q19::font
