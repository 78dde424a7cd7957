// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/target.h"

#include <gtest/gtest.h>

#include "q19font/bdf.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"
#include "q19font/source.h"
#include "q19font/test_support.h"

namespace q19::font {
namespace {

using testing::Cells;
using testing::Psf1;

// Encodes fonts with EncodeTarget and compares the bytes with those the font was read from, or
// parses them back. Loaded reads its input through ReadSource with cp866, so these tests pass
// through reader and writer both, and a failure may lie in either. TargetCell and PsfOrder are
// tested on Font objects filled by hand, without a reader.
TargetOptions Options(Format format, std::optional<int> height = std::nullopt, bool psf2 = false,
                      bool unicode = false, bool gzip = false) {
  TargetOptions o;
  o.format = format;
  o.height = height;
  o.psf2 = psf2;
  o.unicodeTable = unicode;
  o.gzip = gzip;
  return o;
}

Font Loaded(const std::string& bytes) {
  Font font;
  const std::optional<CodePage> cp866 = CodePage::Open("cp866");
  ReadOptions options;
  options.codePage = &*cp866;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
  // function that returns a Font.
  EXPECT_TRUE(ReadSource(font, bytes, options).ok);
  return font;
}

TEST(EncodeTarget, Psf1ForEightPixelsPsf2OtherwiseOrAsked) {
  const Font font = Loaded(Psf1(16, Cells(16)));
  const Target psf1 = EncodeTarget(font, Options(Format::Psf));
  EXPECT_EQ(psf1.psfVersion, 1);
  EXPECT_EQ(psf1.bytes, Psf1(16, Cells(16)));
  EXPECT_EQ(psf1.glyphs, 256u);
  EXPECT_EQ(psf1.cut, 0u);

  // The same 8 x 16 font would fit version 1; the flag alone makes it version 2, and the bitmaps
  // must not change.
  const Target psf2 = EncodeTarget(font, Options(Format::Psf, std::nullopt, true));
  EXPECT_EQ(psf2.psfVersion, 2);
  const PsfParse back = ParsePsf(psf2.bytes);
  ASSERT_TRUE(back.font) << back.error;
  EXPECT_EQ(std::string(back.font->bitmaps.begin(), back.font->bitmaps.end()), Cells(16));

  PsfFont wide;
  wide.width = 12;
  wide.height = 4;
  wide.count = 256;
  // 12 pixels take two bytes a row, and 256 glyphs of 4 rows make 1024 such pairs. The low four
  // bits of 0x50 are padding and have to be 0, since DrawInCell sets only real pixels and the
  // encoded bytes are compared whole.
  for (int i = 0; i < 256 * 4; ++i) wide.bitmaps.insert(wide.bitmaps.end(), {0x5A, 0x50});
  const Target twelve = EncodeTarget(Loaded(EncodePsf(wide)), Options(Format::Psf));
  EXPECT_EQ(twelve.psfVersion, 2);
  EXPECT_EQ(twelve.bytes, EncodePsf(wide));
}

TEST(EncodeTarget, TheUnicodeTableOfTheCodePage) {
  const Target t = EncodeTarget(Loaded(Psf1(8, Cells(8))), Options(Format::Psf, std::nullopt, true, true));
  const PsfParse p = ParsePsf(t.bytes);
  ASSERT_TRUE(p.font && p.font->table) << p.error;
  EXPECT_EQ((*p.font->table)[0x41].singles, U"A");
  EXPECT_EQ((*p.font->table)[0x80].singles, U"\u0410");
  // A PSF without a table takes its characters from the code page, and there code 1 is the PC's
  // picture, not the control U+0001.
  EXPECT_EQ((*p.font->table)[0x01].singles, U"\u263A");
  EXPECT_EQ((*p.font->table)[0xFF].singles, U"\u00A0");
}

TEST(EncodeTarget, ALowerCellCutsEveryTallerGlyph) {
  const Font font = Loaded(Psf1(16, Cells(16)));
  const Target t = EncodeTarget(font, Options(Format::Psf, 8));
  EXPECT_EQ(t.cut, 256u);
  std::string top;
  // The upper 8 of each glyph's 16 rows: code 2 gives bytes 32 to 39. Drawing starts at the top,
  // so the lower half is what goes.
  for (int code = 0; code < 256; ++code) top += Cells(16).substr(static_cast<std::size_t>(code) * 16, 8);
  EXPECT_EQ(t.bytes, Psf1(8, top));
  // The raw screen font of the same cell holds the same bytes, without a header.
  const Target raw = EncodeTarget(font, Options(Format::Screen, 8));
  EXPECT_EQ(raw.bytes, top);
  EXPECT_EQ(raw.cut, 256u);
}

TEST(EncodeTarget, BdfIsACharacterCellFontInUnicode) {
  const Target t = EncodeTarget(Loaded(Psf1(16, Cells(16))), Options(Format::Bdf));
  const BdfParse p = ParseBdf(t.bytes);
  ASSERT_TRUE(p.font) << p.error;
  EXPECT_TRUE(p.font->Unicode());
  EXPECT_EQ(p.font->box.width, 8);
  // The ascent is 12 of 16 rows, so the box starts 12 - 16 = -4 from the baseline.
  EXPECT_EQ(p.font->box.y, -4);
  EXPECT_EQ(p.font->ascent, 12);
  ASSERT_EQ(p.font->glyphs.size(), 256u);
  EXPECT_EQ(p.font->glyphs[0x80].encoding, 0x410);
  EXPECT_EQ(p.font->glyphs[0x80].name, "uni0410");
  EXPECT_EQ(std::string(p.font->glyphs[0x80].rows.begin(), p.font->glyphs[0x80].rows.end()),
            Cells(16).substr(0x80 * 16, 16));
  // Read back, it is the same font.
  const Target again = EncodeTarget(Loaded(t.bytes), Options(Format::Psf));
  EXPECT_EQ(again.bytes, Psf1(16, Cells(16)));
}

TEST(EncodeTarget, GzipWrapsAnyFormat) {
  const Target t = EncodeTarget(Loaded(Psf1(16, Cells(16))), Options(Format::Psf, std::nullopt, false, false, true));
  EXPECT_EQ(Gunzip(t.bytes, 1 << 20).bytes, Psf1(16, Cells(16)));
}

TEST(TargetCell, TheSourcesCellHeightAskedOrTheConsolesDefault) {
  Font none;
  EXPECT_EQ(TargetCell(none, Options(Format::Psf)), (Cell{8, 16, 12}));
  // Asking for 14 rows changes the ascent with the height, from 12 to 11.
  EXPECT_EQ(TargetCell(none, Options(Format::Psf, 14)), (Cell{8, 14, 11}));
  Font odd;
  odd.cell = Cell{6, 10, 8};
  EXPECT_EQ(TargetCell(odd, Options(Format::Bdf)), (Cell{6, 10, 8}));
  // Neither 6 pixels wide nor 10 high is possible in a raw screen font, so the cell falls back to
  // 8 x 16; with 8 rows asked for, only the width has to change.
  EXPECT_EQ(TargetCell(odd, Options(Format::Screen)), (Cell{8, 16, 12}));
  EXPECT_EQ(TargetCell(odd, Options(Format::Screen, 8)), (Cell{8, 8, 6}));
}

}  // namespace
}  // namespace q19::font

namespace q19::font {
namespace {

TEST(PsfOrder, PlacesInACodePageByCodeCodePointsOneAfterAnother) {
  Font font;
  const auto glyph = [](std::uint32_t code, bool byPosition) { return Glyph{code, {}, byPosition, 8, 1, {0xFF}}; };
  // Listed with the higher code first, so that the order by code differs from the order in the
  // list.
  font.glyphs = {glyph(200, true), glyph(65, true)};
  std::vector<const Glyph*> order = PsfOrder(font);
  // The highest code is 200, so there are places 0 to 200, and those without a glyph are null.
  ASSERT_EQ(order.size(), 201u);
  EXPECT_EQ(order[65], &font.glyphs[1]);
  EXPECT_EQ(order[200], &font.glyphs[0]);
  EXPECT_EQ(order[0], nullptr);
  // Code points, or places beyond 511, follow one another in the font's order.
  for (const auto& glyphs : {std::deque<Glyph>{glyph(0x410, false), glyph(65, true)},
                             std::deque<Glyph>{glyph(600, true), glyph(3, true)}}) {
    // Assigning the glyphs makes the pointers in `order` stale, so PsfOrder has to run again
    // before they are compared. In each pair one glyph would qualify for its place, and the other
    // puts both in list order.
    font.glyphs = glyphs;
    order = PsfOrder(font);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &font.glyphs[0]);
    EXPECT_EQ(order[1], &font.glyphs[1]);
  }
}

}  // namespace
}  // namespace q19::font
