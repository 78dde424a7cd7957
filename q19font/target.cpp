// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/target.h"

#include "charset/cp866.h"
#include "fontconv/file_io.h"
#include "fontconv/glyph.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"
#include "q19font/bdf.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"

namespace q19::font {

namespace {

const fontconv::CodeSet kAllCodes = fontconv::CodeSet().set();

std::size_t GlyphCount(const fontconv::FontStore& store) {
  std::size_t n = 0;
  for (const auto& slot : store.slots) n += slot.has_value();
  return n;
}

Target Converter(const Font& font, const TargetOptions& options, const Cell& cell) {
  Target t;
  t.format = options.format;
  fontconv::OutFile file = fontconv::OutFile::inMemory();
  fontconv::WriteReport report;
  if (options.format == Format::LaserJet) {
    report = fontconv::WriteLaserJet(font.store, kAllCodes, file);
  } else if (options.format == Format::Text) {
    report = fontconv::WriteText(font.store, kAllCodes, file);
  } else {
    report = fontconv::WriteScreen(font.store, kAllCodes, file, {8, static_cast<std::uint8_t>(cell.height)});
    t.cell = cell;
  }
  t.bytes = file.memory();
  t.glyphs = report.codes.size();
  t.cut = report.cut;
  t.failed = report.outcome != fontconv::WriteOutcome::Done;
  return t;
}

PsfFont ToPsf(const Font& font, const TargetOptions& options, const Cell& cell) {
  PsfFont psf;
  psf.version = options.psf2 || cell.width != 8 || cell.height > 255 ? 2 : 1;
  psf.width = static_cast<std::size_t>(cell.width);
  psf.height = static_cast<std::size_t>(cell.height);
  psf.count = 256;
  psf.bitmaps.assign(psf.count * psf.bytesPerGlyph(), 0);
  for (int code = 0; code < 256; ++code) {
    std::uint8_t* rows = psf.bitmaps.data() + static_cast<std::size_t>(code) * psf.bytesPerGlyph();
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x)
        if (CellPixel(font.store, code, x, y, cell))
          rows[static_cast<std::size_t>(y) * psf.rowBytes() + static_cast<std::size_t>(x) / 8] |=
              static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
  if (options.unicodeCp866) {
    std::vector<GlyphUnicode> table(256);
    for (int code = 0; code < 256; ++code)
      table[static_cast<std::size_t>(code)].singles.assign(1, charset::ToUnicode(static_cast<std::uint8_t>(code)));
    psf.table = std::move(table);
  }
  return psf;
}

std::string Hex4(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(c >> shift) & 15];
  return s;
}

// A character-cell font in Unicode, the form X11's tools and bdf2psf expect.
BdfFont ToBdf(const Font& font, const Cell& cell) {
  BdfFont bdf;
  const int descent = cell.height - cell.ascent;
  bdf.box = {cell.width, cell.height, 0, -descent};
  bdf.ascent = cell.ascent;
  bdf.descent = descent;
  bdf.registry = "ISO10646";
  bdf.encoding = "1";
  bdf.name = "-Q19-Fixed-Medium-R-Normal--" + std::to_string(cell.height) + "-" + std::to_string(cell.height * 10) +
             "-75-75-C-" + std::to_string(cell.width * 10) + "-ISO10646-1";
  const std::size_t rowBytes = fontconv::RowBytes(static_cast<std::size_t>(cell.width));
  for (int code = 0; code < 256; ++code) {
    if (!font.store.slots[static_cast<std::size_t>(code)]) continue;
    BdfGlyph g;
    const char32_t u = charset::ToUnicode(static_cast<std::uint8_t>(code));
    g.name = "uni" + Hex4(u);
    g.encoding = static_cast<long>(u);
    g.advance = cell.width;
    g.box = bdf.box;
    g.rows.assign(rowBytes * static_cast<std::size_t>(cell.height), 0);
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x)
        if (CellPixel(font.store, code, x, y, cell))
          g.rows[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |=
              static_cast<std::uint8_t>(0x80u >> (x % 8));
    bdf.glyphs.push_back(std::move(g));
  }
  return bdf;
}

}  // namespace

bool CellPixel(const fontconv::FontStore& store, int code, int x, int y, const Cell& cell) {
  if (code < 0 || code > 255 || x < 0 || y < 0 || x >= cell.width || y >= cell.height) return false;
  const auto& slot = store.slots[static_cast<std::size_t>(code)];
  return slot && fontconv::GlyphPixel(*slot, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

std::size_t GlyphsLargerThan(const fontconv::FontStore& store, const Cell& cell) {
  std::size_t n = 0;
  for (const auto& slot : store.slots) {
    if (!slot || slot->size() < fontconv::kCharacterDescriptorSize) continue;
    const int width = fontconv::GlyphU16(*slot, fontconv::glyph::kWidth);
    const int height = width == 0 ? 0 : fontconv::GlyphU16(*slot, fontconv::glyph::kHeight);
    n += width > cell.width || height > cell.height;
  }
  return n;
}

Cell TargetCell(const Font& font, const TargetOptions& options) {
  Cell cell = font.cell.value_or(ConsoleCell(8, 16));
  if (options.height) cell = ConsoleCell(cell.width, *options.height);
  if (options.format == Format::Screen) {
    const int h = cell.height == 16 || cell.height == 14 || cell.height == 8 ? cell.height : 16;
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
    t.glyphs = GlyphCount(font.store);
    t.cut = GlyphsLargerThan(font.store, cell);
    if (options.format == Format::Psf) {
      const PsfFont psf = ToPsf(font, options, cell);
      t.psfVersion = psf.version;
      t.bytes = EncodePsf(psf);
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
