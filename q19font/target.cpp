// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/target.h"

#include <algorithm>
#include <cstdio>

#include "fontconv/file_io.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"
#include "q19font/bdf.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"

namespace q19::font {

namespace {

// Turns a Font into the bytes of one target format. EncodeTarget settles the cell through
// TargetCell and then takes one of two paths: PSF and BDF are built from font.glyphs, each drawn
// by DrawInCell, while the other formats go through the converter's writers, which read
// font.store. A change to the glyph list alone therefore does not show in the second path. Gzip
// comes last, over the finished bytes. The PSF path holds pointers into the font, which must stay
// unchanged until the encoding is done.
const fontconv::CodeSet kAllCodes = fontconv::CodeSet().set();

// The last branch takes every format that is neither LaserJet nor text, so PSF and BDF must not
// come here; EncodeTarget keeps them out. Only the screen form has a cell, and for it TargetCell
// has already brought the height to 16, 14 or 8, which fits the byte it is cast to.
Target Converter(const Font& font, const TargetOptions& options, const Cell& cell) {
  Target t;
  t.format = options.format;
  fontconv::OutFile file = fontconv::OutFile::InMemory();
  fontconv::WriteReport report;
  if (options.format == Format::LaserJet) {
    report = fontconv::WriteLaserJet(font.store, kAllCodes, file);
  } else if (options.format == Format::Text) {
    report = fontconv::WriteText(font.store, kAllCodes, file);
  } else {
    report = fontconv::WriteScreen(font.store, kAllCodes, file, {8, static_cast<std::uint8_t>(cell.height)});
    t.cell = cell;
  }
  t.bytes = file.Memory();
  t.glyphs = report.codes.size();
  t.cut = report.cut;
  // The bytes are taken whatever the outcome, so a caller has to look at `failed` before using
  // them.
  t.failed = report.outcome != fontconv::WriteOutcome::Done;
  return t;
}

// A glyph's rows in the cell.
void DrawInCell(const Glyph& g, const Cell& cell, std::uint8_t* rows) {
  const std::size_t rowBytes = (static_cast<std::size_t>(cell.width) + 7) / 8;
  const int height = std::min(g.height, cell.height), width = std::min(g.width, cell.width);
  // Whole rows can be copied only if no column is cut, the width leaves no padding bits and both
  // row sizes agree. An 8-pixel glyph in a 12-pixel cell has rows of 1 byte against 2 and needs
  // the loop below.
  if (width == g.width && width % 8 == 0 && rowBytes == g.RowBytes()) {
    std::copy_n(g.rows.data(), rowBytes * static_cast<std::size_t>(height), rows);
    return;
  }
  // Bits are only set, never cleared, so the caller hands in zeroed rows. Pixel 10 of a row is bit
  // 0x80 >> 2 = 0x20 of its byte 1.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (g.Pixel(x, y))
        rows[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |=
            static_cast<std::uint8_t>(0x80u >> (x % 8));
}

bool LargerThan(const Glyph& g, const Cell& cell) { return g.width > cell.width || g.height > cell.height; }

// The PSF's header and glyphs; its table, when asked, refers to the glyphs' characters.
PsfFont ToPsf(const std::vector<const Glyph*>& order, const TargetOptions& options, const Cell& cell,
              std::vector<const GlyphUnicode*>& table) {
  PsfFont psf;
  // A PSF1 table holds 16-bit units, so one character above U+FFFF, alone or in a sequence, forces
  // version 2. Without a table the characters do not matter.
  bool wideChars = false;
  if (options.unicodeTable)
    for (const Glyph* g : order) {
      if (!g) continue;
      for (char32_t c : g->unicode.singles) wideChars = wideChars || c > 0xFFFF;
      for (const auto& s : g->unicode.sequences)
        for (char32_t c : s) wideChars = wideChars || c > 0xFFFF;
    }
  psf.count = std::max<std::size_t>(order.size(), 256);
  // Version 1 knows only 8-pixel glyphs, a height that fits a byte, and 256 or 512 glyphs. So 300
  // glyphs of 8 x 16 are padded to 512 in version 1, while 513 go to version 2 with their exact
  // count.
  psf.version = options.psf2 || cell.width != 8 || cell.height > 255 || psf.count > 512 || wideChars ? 2 : 1;
  if (psf.version == 1) psf.count = psf.count > 256 ? 512 : 256;
  psf.width = static_cast<std::size_t>(cell.width);
  psf.height = static_cast<std::size_t>(cell.height);
  psf.bitmaps.assign(psf.count * psf.BytesPerGlyph(), 0);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i]) DrawInCell(*order[i], cell, psf.bitmaps.data() + i * psf.BytesPerGlyph());
  if (options.unicodeTable) {
    // One entry for each glyph of the file, padding included, null where no glyph stands. When no
    // table is asked for, the vector stays empty, and EncodeTarget reads that as "no table".
    table.assign(psf.count, nullptr);
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i]) table[i] = &order[i]->unicode;
  }
  return psf;
}

std::string CharName(char32_t c) {
  char name[16];
  // U+0410 becomes "uni0410" and U+1F600 "u1F600".
  std::snprintf(name, sizeof name, c > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(c));
  return name;
}

// A character-cell font in Unicode, the form X11's tools and bdf2psf expect: each glyph's
// ENCODING its first code point that is no control (a glyph of none keeps its code as
// "ENCODING -1 N"), all of its characters in its comment when it has more.
BdfFont ToBdf(const Font& font, const Cell& cell) {
  BdfFont bdf;
  // For a 16-high cell with an ascent of 12 the descent is 4, and the box starts at y = -4.
  const int descent = cell.height - cell.ascent;
  bdf.box = {cell.width, cell.height, 0, -descent};
  bdf.ascent = cell.ascent;
  bdf.descent = descent;
  bdf.registry = "ISO10646";
  bdf.encoding = "1";
  // An X11 font name: the height in pixels, the same times ten as the point size, the resolution,
  // and the average width in tenths of a pixel. An 8 x 16 cell gives "16-160-75-75-C-80".
  bdf.name = "-Q19-Fixed-Medium-R-Normal--" + std::to_string(cell.height) + "-" + std::to_string(cell.height * 10) +
             "-75-75-C-" + std::to_string(cell.width * 10) + "-ISO10646-1";
  const std::size_t rowBytes = (static_cast<std::size_t>(cell.width) + 7) / 8;
  bdf.glyphs.reserve(font.glyphs.size());
  for (const Glyph& glyph : font.glyphs) {
    BdfGlyph g;
    const GlyphUnicode& u = glyph.unicode;
    // The ENCODING a tool looks a character up by: a control code stands for no glyph there.
    const auto primary = std::find_if(u.singles.begin(), u.singles.end(), [](char32_t c) { return c >= 0x20 && (c < 0x7F || c >= 0xA0); });
    if (!u.singles.empty()) {
      // When all single characters are controls, the first still serves as the encoding, so the
      // glyph does not lose its character.
      const char32_t c = primary != u.singles.end() ? *primary : u.singles[0];
      g.encoding = static_cast<long>(c);
      g.name = CharName(c);
    } else {
      // Also taken by a glyph that has sequences but no single character; those are then kept
      // through g.unicode below.
      g.other = glyph.code;
      g.name = "glyph" + std::to_string(glyph.code);
    }
    if (u.singles.size() > 1 || !u.sequences.empty()) g.unicode = u;
    g.advance = cell.width;
    // Every glyph gets the whole cell as its box, so no offsets of its own are needed and its rows
    // always number cell.height.
    g.box = bdf.box;
    g.rows.assign(rowBytes * static_cast<std::size_t>(cell.height), 0);
    DrawInCell(glyph, cell, g.rows.data());
    bdf.glyphs.push_back(std::move(g));
  }
  return bdf;
}

}  // namespace

std::vector<const Glyph*> PsfOrder(const Font& font) {
  // A single glyph that is no place, or has a code of 512 or more, puts the whole font in list
  // order. The bound also limits how far the resize below can go.
  const bool byCode = std::all_of(font.glyphs.begin(), font.glyphs.end(),
                                  [](const Glyph& g) { return g.byPosition && g.code < 512; });
  std::vector<const Glyph*> order;
  if (!byCode) {
    for (const Glyph& g : font.glyphs) order.push_back(&g);
    return order;
  }
  for (const Glyph& g : font.glyphs) {
    // Grows to the highest code seen, with null in the gaps: a lone code 200 gives 201 entries.
    if (order.size() <= g.code) order.resize(g.code + 1, nullptr);
    order[g.code] = &g;
  }
  return order;
}

Cell TargetCell(const Font& font, const TargetOptions& options) {
  Cell cell = font.cell.value_or(ConsoleCell(8, 16));
  // A height asked for replaces the ascent too: ConsoleCell derives a new one, and the sources'
  // baseline is dropped.
  if (options.height) cell = ConsoleCell(cell.width, *options.height);
  if (options.format == Format::Screen) {
    const int h = cell.height == 16 || cell.height == 14 || cell.height == 8 ? cell.height : 16;
    // A cell that already fits keeps its own ascent; 6 x 10 fits in neither direction and becomes
    // the console's 8 x 16.
    cell = cell.width == 8 && h == cell.height ? cell : ConsoleCell(8, h);
  }
  return cell;
}

Target EncodeTarget(const Font& font, const TargetOptions& options) {
  const Cell cell = TargetCell(font, options);
  Target t;
  if (options.format == Format::Psf || options.format == Format::Bdf) {
    t.format = options.format;
    t.cell = cell;
    t.glyphs = font.glyphs.size();
    // Counts glyphs, not pixels: one larger than the cell counts even if the part cut off is
    // blank.
    t.cut = static_cast<std::size_t>(
        std::count_if(font.glyphs.begin(), font.glyphs.end(), [&](const Glyph& g) { return LargerThan(g, cell); }));
    if (options.format == Format::Psf) {
      std::vector<const GlyphUnicode*> table;
      const PsfFont psf = ToPsf(PsfOrder(font), options, cell, table);
      t.psfVersion = psf.version;
      t.table = !table.empty();
      t.bytes = EncodePsf(psf, table);
    } else {
      t.bytes = EncodeBdf(ToBdf(font, cell));
    }
  } else {
    t = Converter(font, options, cell);
  }
  if (options.gzip) t.bytes = Gzip(t.bytes);
  return t;
}

}  // namespace q19::font
