// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "charset/cp866.h"
#include "fontconv/file_io.h"
#include "fontconv/glyph.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"
#include "q19font/bdf.h"
#include "q19font/source.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"

namespace q19::font {

using fontconv::CodeSet;
using fontconv::GlyphRecord;
using fontconv::ReadOutcome;

namespace {

constexpr std::size_t kMaxUncompressed = 64u << 20;

const CodeSet kAllCodes = CodeSet().set();

// A glyph record of the converter's store for a cell-sized bitmap.
std::optional<GlyphRecord> CellRecord(fontconv::FontStore& store, const Cell& cell, int left) {
  const std::size_t bytes = fontconv::RowBytes(static_cast<std::size_t>(cell.width)) * static_cast<std::size_t>(cell.height);
  auto record = store.allocate(fontconv::kCharacterDescriptorSize + bytes);
  if (!record) return std::nullopt;
  fontconv::PutCharacterDescriptor(*record, {0, static_cast<std::int16_t>(left), static_cast<std::int16_t>(cell.ascent),
                                             static_cast<std::uint16_t>(cell.width),
                                             static_cast<std::uint16_t>(cell.height),
                                             static_cast<std::int16_t>(cell.width * 4)});
  return record;
}

// A cell font delivers no descriptor field and no BEFORE or BEHIND, as a screen font.
void NoDescriptor(fontconv::FontStore& store) {
  store.file.present.fill(false);
  store.file.beforePresent = store.file.behindPresent = false;
  store.readFailed = false;
}

SourceResult FromPsf(Font& font, std::string_view bytes, SourceResult result) {
  const PsfParse parse = ParsePsf(bytes);
  if (!parse.font) return {false, parse.error, result.info};
  const PsfFont& psf = *parse.font;
  SourceInfo& info = result.info;
  info.format = Format::Psf;
  info.psfVersion = psf.version;
  info.inFile = psf.count;
  info.unicodeTable = psf.table.has_value();
  if (psf.table)
    for (const auto& e : *psf.table) info.sequences += e.sequences.size();
  // A PSF glyph's rows are those of a glyph record: the cell is its raster.
  const Cell cell = ConsoleCell(static_cast<int>(psf.width), static_cast<int>(psf.height));
  info.cell = cell;
  NoDescriptor(font.store);
  const std::size_t count = std::min<std::size_t>(psf.count, 256);
  info.outside = psf.count - count;
  for (std::size_t code = 0; code < count; ++code) {
    auto record = CellRecord(font.store, cell, 0);
    if (!record) return {false, "out of memory", info};
    std::copy_n(psf.glyph(code), psf.bytesPerGlyph(), record->begin() + fontconv::kCharacterDescriptorSize);
    font.store.slots[code] = std::move(*record);
    ++info.stored;
  }
  result.ok = true;
  return result;
}

// Code page 866 by code point, built once per font and searched by halves: a Unicode font
// has thousands of glyphs.
class CodePageIndex {
 public:
  CodePageIndex() {
    for (int b = 0; b < 256; ++b) {
      const char32_t u = charset::ToUnicode(static_cast<std::uint8_t>(b));
      if (charset::FromUnicode(u) == b) entries_.push_back({u, b});
    }
    std::sort(entries_.begin(), entries_.end());
  }
  // As charset::FromUnicode: ASCII is itself.
  std::optional<int> find(char32_t u) const {
    if (u < 0x80) return static_cast<int>(u);
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), std::pair<char32_t, int>{u, -1});
    if (at == entries_.end() || at->first != u) return std::nullopt;
    return at->second;
  }

 private:
  std::vector<std::pair<char32_t, int>> entries_;
};

// The code of a BDF glyph among 0 to 255: its ENCODING, or through the code page when the
// font is encoded in Unicode.
std::optional<int> BdfCode(const BdfFont& bdf, const BdfGlyph& g, const CodePageIndex& codePage) {
  if (g.encoding < 0) return std::nullopt;
  if (bdf.unicode()) return g.encoding <= 0x10FFFF ? codePage.find(static_cast<char32_t>(g.encoding)) : std::nullopt;
  if (g.encoding > 255) return std::nullopt;
  return static_cast<int>(g.encoding);
}

// Places a glyph into the font's bounding box by its offsets; false when some ink fell outside.
bool PlaceInCell(const BdfFont& bdf, const BdfGlyph& g, const Cell& cell, GlyphRecord& record) {
  const std::size_t rowBytes = fontconv::RowBytes(static_cast<std::size_t>(cell.width));
  const std::size_t glyphRowBytes = fontconv::RowBytes(static_cast<std::size_t>(g.box.width));
  const int top = cell.ascent - (g.box.y + g.box.height);
  const int left = g.box.x - bdf.box.x;
  bool inside = true;
  for (int y = 0; y < g.box.height; ++y)
    for (int x = 0; x < g.box.width; ++x) {
      const std::size_t from = static_cast<std::size_t>(y) * glyphRowBytes + static_cast<std::size_t>(x) / 8;
      if ((g.rows[from] & (0x80u >> (x % 8))) == 0) continue;
      const int cx = x + left, cy = y + top;
      if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height) {
        inside = false;
        continue;
      }
      record[fontconv::kCharacterDescriptorSize + static_cast<std::size_t>(cy) * rowBytes + static_cast<std::size_t>(cx) / 8] |=
          static_cast<std::uint8_t>(0x80u >> (cx % 8));
    }
  return inside;
}

SourceResult FromBdf(Font& font, std::string_view bytes, SourceResult result) {
  const BdfParse parse = ParseBdf(bytes);
  if (!parse.font) return {false, parse.error, result.info};
  const BdfFont& bdf = *parse.font;
  SourceInfo& info = result.info;
  info.format = Format::Bdf;
  info.inFile = bdf.glyphs.size();
  info.bdfName = bdf.name;
  info.bdfRegistry = bdf.registry + (bdf.encoding.empty() ? "" : "-" + bdf.encoding);
  if (bdf.box.width == 0 || bdf.box.height == 0) return {false, "a bounding box of no size", info};
  const Cell cell{bdf.box.width, bdf.box.height, bdf.box.height + bdf.box.y};
  info.cell = cell;
  NoDescriptor(font.store);
  const CodePageIndex codePage;
  for (const BdfGlyph& g : bdf.glyphs) {
    const auto code = BdfCode(bdf, g, codePage);
    if (!code) {
      ++info.outside;
      continue;
    }
    auto record = CellRecord(font.store, cell, bdf.box.x);
    if (!record) return {false, "out of memory", info};
    fontconv::SetGlyphU16(*record, fontconv::glyph::kDeltaX, static_cast<std::uint16_t>(g.advance * 4));
    if (!PlaceInCell(bdf, g, cell, *record)) ++info.cut;
    font.store.slots[static_cast<std::size_t>(*code)] = std::move(*record);
    ++info.stored;
  }
  result.ok = true;
  return result;
}

std::string ReadFault(const fontconv::ReadReport& r) {
  const std::string line = "line " + std::to_string(r.line) + ": ";
  switch (r.outcome) {
    case ReadOutcome::NotLaserJet: return "no LaserJet font header";
    case ReadOutcome::BadDescriptor: return "a broken LaserJet font descriptor";
    case ReadOutcome::HeaderSyntax: return line + "a line of no known form";
    case ReadOutcome::HeaderValue: return line + "a value out of range";
    case ReadOutcome::BeforeOverflow: return line + "BEFORE holds more than 255 bytes";
    case ReadOutcome::BehindOverflow: return line + "BEHIND holds more than 255 bytes";
    case ReadOutcome::NoLines: return "an empty text font";
    case ReadOutcome::OutOfMemory: return "out of memory";
    case ReadOutcome::TooShort: return "the screen font ends early";
    case ReadOutcome::TooLong: return "bytes after the 256 cells";
    default: return "cannot be read";
  }
}

// The converter's own readers, on the bytes in memory.
SourceResult FromConverter(Font& font, std::string_view bytes, Format format, std::optional<Cell> cell,
                           SourceResult result) {
  fontconv::InFile file = fontconv::InFile::fromBytes(bytes);
  SourceInfo& info = result.info;
  info.format = format;
  info.cell = cell;
  info.report = format == Format::LaserJet ? fontconv::ReadLaserJet(font.store, kAllCodes, file)
                : format == Format::Text   ? fontconv::ReadText(font.store, kAllCodes, file)
                                           : fontconv::ReadScreen(font.store, kAllCodes, file,
                                                                  {8, static_cast<std::uint8_t>(cell->height)});
  const ReadOutcome o = info.report.outcome;
  if (info.report.failed || o == ReadOutcome::OutOfMemory || o == ReadOutcome::TooShort || o == ReadOutcome::TooLong)
    return {false, ReadFault(info.report), info};
  info.stored = info.report.stored().size();
  info.inFile = info.report.events.size();
  result.ok = true;
  return result;
}

// A raw screen font is told by its size alone: 256 cells of 16, 14 or 8 rows, or of the
// height asked.
std::optional<int> ScreenHeight(std::size_t size, std::optional<int> height) {
  if (height && size == 256u * static_cast<std::size_t>(*height)) return *height;
  for (int h : {16, 14, 8})
    if (size == 256u * static_cast<std::size_t>(h)) return h;
  return std::nullopt;
}

// The LaserJet and text forms fix no raster cell, but their descriptor names one: CellWidth,
// CellHeight and BaselinePos, the last row above the baseline. A cell no console font has is
// no cell.
std::optional<Cell> DescriptorCell(const fontconv::FontDescriptor& d) {
  const int width = d.s16(fontconv::Info(fontconv::Field::CellWidth).offset);
  const int height = d.s16(fontconv::Info(fontconv::Field::CellHeight).offset);
  const int baseline = d.s16(fontconv::Info(fontconv::Field::BaselinePos).offset);
  if (width < 1 || height < 1 || width > 256 || height > 256) return std::nullopt;
  return Cell{width, height, std::clamp(baseline + 1, 1, height)};
}

}  // namespace

SourceResult ReadSource(Font& font, std::string_view bytes, std::optional<int> height) {
  SourceResult result;
  std::string inflated;
  if (LooksLikeGzip(bytes)) {
    Gunzipped g = Gunzip(bytes, kMaxUncompressed);
    if (!g.bytes) return {false, g.error, result.info};
    inflated = std::move(*g.bytes);
    bytes = inflated;
    result.info.compressed = true;
  }
  if (LooksLikePsf(bytes))
    result = FromPsf(font, bytes, std::move(result));
  else if (LooksLikeBdf(bytes))
    result = FromBdf(font, bytes, std::move(result));
  else {
    fontconv::InFile probe = fontconv::InFile::fromBytes(bytes);
    fontconv::InFile probeText = fontconv::InFile::fromBytes(bytes);
    if (fontconv::HasLaserJetHeader(probe))
      result = FromConverter(font, bytes, Format::LaserJet, std::nullopt, std::move(result));
    else if (fontconv::LooksLikeTextFont(probeText))
      result = FromConverter(font, bytes, Format::Text, std::nullopt, std::move(result));
    else if (const auto h = ScreenHeight(bytes.size(), height))
      result = FromConverter(font, bytes, Format::Screen, ConsoleCell(8, *h), std::move(result));
    else
      return {false, "not a font q19font knows (a raw screen font is 4096, 3584 or 2048 bytes)", result.info};
  }
  if (!result.ok) return result;
  fontconv::MergeDescriptor(font.store, false);
  if (result.info.format == Format::LaserJet || result.info.format == Format::Text)
    result.info.cell = DescriptorCell(font.store.output.descriptor);
  if (result.info.cell) font.cell = result.info.cell;
  ++font.sources;
  return result;
}

std::string DescribeEvent(const fontconv::CharacterEvent& e) {
  using Kind = fontconv::CharacterEvent::Kind;
  const std::string line = "line " + std::to_string(e.line) + ": ";
  switch (e.kind) {
    case Kind::Stored: return "code " + std::to_string(e.code) + " stored";
    case Kind::BadCharacter: return "a broken character (code " + std::to_string(e.code) + ") skipped";
    case Kind::BlockSyntax: return line + "a broken block header, its character skipped";
    case Kind::BlockValue: return line + std::string(e.key) + " out of range, its character skipped";
    case Kind::DistortedRow: return line + "a distorted row, character " + std::to_string(e.code) + " skipped";
    case Kind::RasterOverflow: return line + "character " + std::to_string(e.code) + " beyond 16384 bytes, skipped";
  }
  return {};
}

}  // namespace q19::font
