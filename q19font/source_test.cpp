// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include <gtest/gtest.h>

#include "fontconv/glyph.h"
#include "q19font/source.h"
#include "q19font/gzip.h"
#include "q19font/test_support.h"

namespace q19::font {
namespace {

using testing::Cells;
using testing::Psf1;

// Feeds small fonts built in memory to ReadSource and checks the glyph list, the store, the cell,
// the counts and the error texts that come back. Bdf, BdfGlyph, LaserJet and LaserJetCharacter
// assemble the inputs, and Raster drops the first 16 bytes of a store record so that the bitmap
// alone is compared. The Font is passed by reference and gathers what successive sources bring, so
// the merge tests call the reader twice on one Font while the others start with a new one. The
// last part covers ApplyLayout, which runs on a font already read and puts its glyphs in a code
// page's order.
std::string Raster(const fontconv::GlyphRecord& r) { return std::string(r.begin() + 16, r.end()); }

// A source read as q19font reads it by default: characters of codes from code page 866.
SourceResult Read(Font& font, std::string_view bytes, std::optional<int> height = std::nullopt,
                  const char* page = "cp866") {
  // `page` must be a name CodePage::Open knows, since the optional is dereferenced below without a
  // check. The page lives until Read returns, so the pointer in the options serves this one call.
  const std::optional<CodePage> codePage = CodePage::Open(page);
  ReadOptions options;
  options.height = height;
  options.codePage = &*codePage;
  return ReadSource(font, bytes, options);
}

TEST(ReadSource, PsfGlyphsGoToTheirPositionsPlainOrCompressed) {
  // Cells(16) holds 16 bytes for each code in turn, so the bitmap of code 65 starts at byte 65 *
  // 16 = 1040.
  const std::string cells = Cells(16);
  for (const std::string& bytes : {Psf1(16, cells), Gzip(Psf1(16, cells))}) {
    Font font;
    const SourceResult r = Read(font, bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.format, Format::Psf);
    // A plain PSF1 file begins with 0x36 and a gzip stream with 0x1F, so the first byte tells
    // which of the two inputs this is.
    EXPECT_EQ(r.info.compressed, bytes[0] != 0x36);
    EXPECT_EQ(r.info.stored, 256u);
    EXPECT_EQ(font.cell, (Cell{8, 16, 12}));
    EXPECT_EQ(Raster(*font.store.slots[65]), cells.substr(65 * 16, 16));
    EXPECT_EQ(fontconv::GlyphU16(*font.store.slots[65], fontconv::glyph::kWidth), 8);
  }
}

TEST(ReadSource, GlyphsBeyond255AreKeptAndCountedOutsideTheConvertersCodes) {
  Font font;
  // Dropping the first 8 bytes shifts the patterns by one glyph: 256 looks like code 1, 257 like
  // code 2, and 511 gets the added 0x5A rows.
  const std::string second = Cells(8).substr(8) + std::string(8, '\x5A');  // unlike the first 256
  // A PSF1 header by hand: two magic bytes, mode 1 for 512 glyphs without a table, and 8 bytes a
  // glyph.
  const SourceResult r = Read(font, std::string("\x36\x04\x01\x08", 4) + Cells(8) + second);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.info.inFile, 512u);
  EXPECT_EQ(r.info.stored, 512u);
  // `outside` counts a part of `stored`, not glyphs lost: all 512 are kept, and 256 to 511 are
  // those beyond the converter's codes.
  EXPECT_EQ(r.info.outside, 256u);
  ASSERT_EQ(font.glyphs.size(), 512u);
  EXPECT_EQ(font.glyphs[511].code, 511u);
  EXPECT_EQ(std::string(font.glyphs[511].rows.begin(), font.glyphs[511].rows.end()), std::string(8, '\x5A'));
  EXPECT_TRUE(font.glyphs[511].unicode.empty());  // no table, and no place in the code page
  EXPECT_EQ(font.glyphs[0x80].unicode.singles, U"\u0410");
}

// The font box is 6 x 8 and starts 2 rows below the baseline, which leaves 8 - 2 = 6 rows above
// it. The registry decides how ENCODING is read: with ISO10646 as a code point, with KOI8 as a
// bare code.
std::string Bdf(const std::string& registry, const std::string& glyphs) {
  return "STARTFONT 2.1\nFONT test\nFONTBOUNDINGBOX 6 8 0 -2\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"" + registry +
         "\"\nENDPROPERTIES\n" + glyphs + "ENDFONT\n";
}

// `bbx` is width, height and the x and y offsets from the origin; `rows` needs one line of hex
// digits for each row of that height, each with its own line end.
std::string BdfGlyph(int encoding, const std::string& bbx, const std::string& rows) {
  return "STARTCHAR g\nENCODING " + std::to_string(encoding) + "\nDWIDTH 6 0\nBBX " + bbx + "\nBITMAP\n" + rows +
         "ENDCHAR\n";
}

TEST(ReadSource, BdfGlyphsArePlacedInTheFontsBoxByTheirOffsets) {
  // U+0410 (CYRILLIC A) is 0x80 in the code page; U+00C8 has no place in it.
  Font font;
  const SourceResult r = Read(
      font, Bdf("ISO10646", BdfGlyph(0x410, "3 2 1 0", "40\nE0\n") + BdfGlyph(0xC8, "1 1 0 0", "80\n")));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.info.stored, 2u);
  // U+00C8 is stored and listed as a glyph, and counted as outside because cp866 gives it no code.
  EXPECT_EQ(r.info.outside, 1u);
  EXPECT_EQ(font.cell, (Cell{6, 8, 6}));
  ASSERT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(font.glyphs[1].unicode.singles, U"\u00C8");
  EXPECT_FALSE(font.glyphs[1].byPosition);
  // The box's baseline is 6 rows down; the glyph's two rows sit just above it, from column 1.
  const auto& g = *font.store.slots[0x80];
  // One column to the right, 0x40 becomes 0x20 and 0xE0 becomes 0x70, in rows 4 and 5. The
  // explicit length of 8 keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(Raster(g), std::string("\0\0\0\0\x20\x70\0\0", 8));
  EXPECT_EQ(fontconv::GlyphS16(g, fontconv::glyph::kTopOffset), 6);
  // The advance is kept in quarter dots: DWIDTH 6 gives 6 * 4 = 24.
  EXPECT_EQ(fontconv::GlyphS16(g, fontconv::glyph::kDeltaX), 24);
}

TEST(ReadSource, BdfInAnotherEncodingTakesTheCodesAsTheyStandAndCutsWhatLeavesTheBox) {
  Font font;
  const SourceResult r = Read(
      font, Bdf("KOI8", BdfGlyph(200, "8 1 0 0", "FF\n") + BdfGlyph(300, "1 1 0 0", "80\n")));
  ASSERT_TRUE(r.ok) << r.error;
  // Code 300 is the one outside, being above 255; 200 goes to its own slot without a look at the
  // code page.
  EXPECT_EQ(r.info.outside, 1u);
  EXPECT_EQ(r.info.cut, 1u);
  // Of the 8 pixels only 6 fit the box, so 0xFF loses its two lowest bits and becomes 0xFC, in row
  // 5, the last above the baseline.
  EXPECT_EQ(Raster(*font.store.slots[200]), std::string("\0\0\0\0\0\xFC\0\0", 8));
}

TEST(ReadSource, AnX11RegistrysControlsAreTheirOwnCodePointsNotThePcsGlyphs) {
  // xfonts' misc fonts draw the terminal's line drawing at 1-31 (1 is a diamond, 20 a scan
  // line, 21 a tee): labelling them as the PC's pictures (U+263A, U+00B6, U+00A7) gave two
  // glyphs the characters of 182 and 167 as well. The registry gives them the controls.
  const std::string bdf =
      "STARTFONT 2.1\nFONT test\nFONTBOUNDINGBOX 6 8 0 -2\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO8859\"\n"
      "CHARSET_ENCODING \"1\"\nENDPROPERTIES\n" +
      BdfGlyph(1, "1 1 0 0", "80\n") + BdfGlyph(20, "1 1 0 0", "80\n") + BdfGlyph(127, "1 1 0 0", "80\n") +
      BdfGlyph(182, "1 1 0 0", "80\n") + BdfGlyph(192, "1 1 0 0", "80\n") + "ENDFONT\n";
  Font font;
  const SourceResult r = Read(font, bdf);
  ASSERT_TRUE(r.ok) << r.error;
  std::map<std::uint32_t, std::u32string> chars;
  for (const Glyph& g : font.glyphs) chars[g.code] = g.unicode.singles;
  // Read passes cp866 here too, where 192 is a line drawing character. U+00C0 therefore shows that
  // the registry goes before the code page.
  const std::map<std::uint32_t, std::u32string> want = {
      {1, U"\u0001"}, {20, U"\u0014"}, {127, U"\u007F"}, {182, U"\u00B6"}, {192, U"\u00C0"}};
  EXPECT_EQ(chars, want);
}

TEST(ReadSource, BdfCodePointsBeyondUnicodeHaveNoCode) {
  // 0x100000041 is no code point: it must not wrap round to U+0041.
  const std::string glyph = "STARTCHAR g\nENCODING 4294967361\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
  Font font;
  const SourceResult r = Read(font, Bdf("ISO10646", glyph));
  ASSERT_TRUE(r.ok) << r.error;
  // A glyph without a code reaches neither the store nor the glyph list. It is counted in
  // `uncoded`, and the read still succeeds.
  EXPECT_EQ(r.info.stored, 0u);
  EXPECT_EQ(r.info.uncoded, 1u);
  EXPECT_FALSE(font.store.slots['A']);
  EXPECT_TRUE(font.glyphs.empty());
}

TEST(ReadSource, RawScreenFontsAreToldByTheirSize) {
  // 256 glyphs of 16, 14 or 8 bytes make 4096, 3584 or 2048 bytes; the height follows from the
  // size alone.
  for (const int height : {16, 14, 8}) {
    Font font;
    const SourceResult r = Read(font, Cells(height));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.format, Format::Screen);
    EXPECT_EQ(font.cell->height, height);
    EXPECT_EQ(r.info.report.Stored().size(), 256u);
  }
  Font font;
  // 3000 bytes match none of the three sizes, and asking for a height of 16 does not make them a
  // screen font. The failed read must not count as a source either.
  const SourceResult r = Read(font, std::string(3000, 'x'), 16);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "not a font q19font knows (PSF, BDF, PCF, TrueType or OpenType, the converter's LaserJet or text "
            "fonts, or a raw screen font of 4096, 3584 or 2048 bytes)");
  EXPECT_EQ(font.sources, 0u);
}

std::string LaserJetCharacter(int code, int width, int height);

std::string LaserJet(const std::string& characters) {
  std::string d(26, '\0');
  // Fields are two bytes, high byte first: the descriptor's size is 0 * 256 + 26, the symbol set 1
  // * 256 + 0x15 = 277.
  d[1] = 26;
  d[14] = 0x01;  // SymbolSet 277
  d[15] = 0x15;
  // The number before the W counts the bytes that follow, so it must stay equal to the size of
  // `d`.
  return "\x1b)s26W" + d + characters;
}

// Builds a 16-byte header and the bitmap after it, then puts the size of both before the W. For 20
// x 30 a row takes (20 + 7) / 8 = 3 bytes, so 90 bytes of bitmap and 106 in all. Sizes go into
// single bytes, and the advance is width * 4, so the width must stay below 64 and the height below
// 256.
std::string LaserJetCharacter(int code, int width, int height) {
  std::string r = {4, 0, 14, 1, 0, 0, 0, 0, 0, static_cast<char>(height), 0, static_cast<char>(width), 0,
                   static_cast<char>(height), 0, static_cast<char>(width * 4)};
  r += std::string(static_cast<std::size_t>((width + 7) / 8 * height), '\xAA');
  return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(r.size()) + "W" + r;
}

TEST(ReadSource, SourcesMergeInOrderAsTheConverterMergesThem) {
  Font font;
  ASSERT_TRUE(Read(font, Psf1(16, Cells(16))).ok);
  // Code 65 comes with its character; code 300 is named but no character data follows. That one is
  // rejected and reported as an event, while the source as a whole still reads.
  const SourceResult lj = Read(font, LaserJet(LaserJetCharacter(65, 20, 30) + "\x1b*c300E"));
  ASSERT_TRUE(lj.ok) << lj.error;
  EXPECT_EQ(lj.info.format, Format::LaserJet);
  EXPECT_EQ(lj.info.report.Rejected(), 1u);
  EXPECT_EQ(DescribeEvent(lj.info.report.events[1]), "a broken character (code 300) skipped");
  // Code 65 is the LaserJet glyph now, the others stay; the descriptor is the LaserJet file's.
  EXPECT_EQ(fontconv::GlyphU16(*font.store.slots[65], fontconv::glyph::kWidth), 20);
  EXPECT_EQ(Raster(*font.store.slots[66]), Cells(16).substr(66 * 16, 16));
  EXPECT_EQ(font.store.output.descriptor.U16(fontconv::Info(fontconv::Field::CellWidth).offset), 0);
  // A descriptor's cell of no width is none: the PSF's stays.
  EXPECT_EQ(font.cell, (Cell{8, 16, 12}));
  EXPECT_EQ(font.sources, 2u);
}

TEST(ReadSource, ALaserJetOrTextFontsCellIsItsDescriptors) {
  std::string d(26, '\0');
  d[1] = 26;
  d[7] = 9;    // BaselinePos
  d[9] = 10;   // CellWidth
  d[11] = 12;  // CellHeight
  Font font;
  const SourceResult r = Read(font, "\x1b)s26W" + d + LaserJetCharacter(65, 10, 12));
  ASSERT_TRUE(r.ok) << r.error;
  // The baseline is a row number counted from 0, so row 9 gives an ascent of 10.
  EXPECT_EQ(r.info.cell, (Cell{10, 12, 10}));
  EXPECT_EQ(font.cell, r.info.cell);
  Font text;
  ASSERT_TRUE(Read(text, "CellHeight = 14\r\n---------- ASCII=65\r\n..*..\r\n").ok);
  EXPECT_EQ(text.cell, (Cell{5, 14, 1}));  // the width computed from the glyph, the height named
}

TEST(ReadSource, ASourceThatCannotBeReadSaysWhy) {
  // Each input breaks at a different stage. The LaserJet one keeps 20 bytes, 6 of them the escape
  // sequence, so 14 of the descriptor's 26 are there; the PSF has 3 bytes of glyphs where 256 * 16
  // are due.
  const std::pair<std::string, std::string> cases[] = {
      {LaserJet("").substr(0, 20), "a broken LaserJet font descriptor"},
      {"CellWidth = 0\r\n", "line 1: a value out of range"},
      {"BEFORE x\r\nFoo\r\n", "line 2: a line of no known form"},
      {Gzip(Psf1(16, Cells(16))).substr(0, 30), "the compressed data ends early"},
      {Psf1(16, "abc"), "the glyphs end early"},
      {"STARTFONT 2.1\n", "line 1: the font ends without ENDFONT"},
  };
  for (const auto& [bytes, why] : cases) {
    Font font;
    const SourceResult r = Read(font, bytes);
    EXPECT_FALSE(r.ok) << why;
    EXPECT_EQ(r.error, why);
  }
}

}  // namespace
}  // namespace q19::font

namespace q19::font {
namespace {

TEST(ApplyLayout, ThePagesCharactersInItsOrderOnlyTheyKeptAndTheMissingCounted) {
  // The glyphs are given in neither code point nor page order, and with widths of 1, 2 and 3
  // pixels, so that each can be recognised after the move.
  const std::string glyphs = BdfGlyph(0x4E00, "1 1 0 0", "80\n") + BdfGlyph(0x410, "2 1 0 0", "C0\n") +
                             BdfGlyph(0x41, "3 1 0 0", "E0\n");
  const std::optional<CodePage> cp866 = CodePage::Open("cp866");
  ReadOptions options;
  options.codePage = &*cp866;
  // With a layout in the options, ReadSource already leaves out characters the page lacks;
  // ApplyLayout then only has to order the rest and fill the gaps.
  options.layout = &*cp866;
  Font font;
  const SourceResult r = ReadSource(font, Bdf("ISO10646", glyphs), options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.info.notInLayout, 1u);  // U+4E00 was never held
  EXPECT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(ApplyLayout(font, *cp866), 253u);  // 255 characters (0x00 stands for none), 2 there
  ASSERT_EQ(font.glyphs.size(), 256u);
  for (std::uint32_t code = 0; code < 256; ++code) EXPECT_EQ(font.glyphs[code].code, code);
  EXPECT_EQ(font.glyphs[0x80].unicode.singles, U"\u0410");
  // The glyph of U+0410 is 2 pixels wide, in columns 0 and 1 of row 5 just above the baseline.
  // Pixel 1 set and pixel 2 clear tell it from the glyph of A, which is 3 wide.
  EXPECT_TRUE(font.glyphs[0x80].Pixel(1, 5) && !font.glyphs[0x80].Pixel(2, 5));
  EXPECT_EQ(font.glyphs[0x41].unicode.singles, U"A");
  EXPECT_TRUE(font.glyphs[0x42].unicode.empty());  // no glyph for B: blank, of no character
}

TEST(ReadSource, ALaterSourcesGlyphTakesTheEarliersPlaceByCode) {
  const std::optional<CodePage> cp866 = CodePage::Open("cp866");
  ReadOptions options;
  options.codePage = &*cp866;
  Font font;
  ASSERT_TRUE(ReadSource(font, Bdf("ISO10646", BdfGlyph(0x41, "1 1 0 0", "80\n") + BdfGlyph(0x42, "1 1 0 0", "80\n")),
                         options).ok);
  // 0x40 in a box 2 wide sets column 1 alone, while the first A has column 0 alone. C comes before
  // A here, yet the result must be A, B, C: a known code is replaced where it stands, and a new
  // one is added at the end.
  ASSERT_TRUE(ReadSource(font, Bdf("ISO10646", BdfGlyph(0x43, "2 1 0 0", "40\n") + BdfGlyph(0x41, "2 1 0 0", "40\n")),
                         options).ok);
  ASSERT_EQ(font.glyphs.size(), 3u);
  EXPECT_EQ(font.glyphs[0].code, 0x41u);
  EXPECT_TRUE(font.glyphs[0].Pixel(1, 5) && !font.glyphs[0].Pixel(0, 5));  // the later A, in A's place
  EXPECT_EQ(font.glyphs[2].code, 0x43u);
}

}  // namespace
}  // namespace q19::font
