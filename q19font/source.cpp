// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/source.h"

#include <algorithm>
#include <unordered_map>

#include "fontconv/file_io.h"
#include "fontconv/glyph.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"
#include "q19font/freetype_font.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"

namespace q19::font {

using fontconv::CodeSet;
using fontconv::GlyphRecord;
using fontconv::ReadOutcome;

namespace {

// Upper bound handed to Gunzip in ReadSource: 64 shifted left by 20 is 67108864 bytes, so a small
// compressed source cannot grow in memory without limit.
constexpr std::size_t kMaxUncompressed = 64u << 20;

const CodeSet kAllCodes = CodeSet().set();

// A glyph record of the converter's store for a cell-sized raster.
std::optional<GlyphRecord> CellRecord(fontconv::FontStore& store, const Cell& cell, int left, int deltaX,
                                      const std::uint8_t* rows) {
  // `rows` must hold at least this many bytes. An 8 by 16 cell takes one byte a row, so 16 bytes
  // after the descriptor.
  const std::size_t bytes = fontconv::RowBytes(static_cast<std::size_t>(cell.width)) * static_cast<std::size_t>(cell.height);
  auto record = store.Allocate(fontconv::kCharacterDescriptorSize + bytes);
  if (!record) return std::nullopt;
  // The ascent serves as the top offset, the rows from the raster's top to the baseline. The
  // advance is kept in quarter dots: a deltaX of 8 is written as 32.
  fontconv::PutCharacterDescriptor(*record, {0, static_cast<std::int16_t>(left), static_cast<std::int16_t>(cell.ascent),
                                             static_cast<std::uint16_t>(cell.width),
                                             static_cast<std::uint16_t>(cell.height),
                                             static_cast<std::int16_t>(deltaX * 4)});
  // The raster starts right behind the descriptor. It is copied, so a caller may use its row
  // buffer again for the next glyph.
  std::copy_n(rows, bytes, record->begin() + fontconv::kCharacterDescriptorSize);
  return record;
}

// A cell font delivers no descriptor field and no BEFORE or BEHIND, as a screen font.
void NoDescriptor(fontconv::FontStore& store) {
  // The store lives on from source to source. Flags that an earlier LaserJet or text source set
  // are cleared here, before Finish merges the descriptor, so they do not count as this source's.
  store.file.present.fill(false);
  store.file.beforePresent = store.file.behindPresent = false;
  store.readFailed = false;
}

// Only single characters count. A glyph that has nothing but sequences, or no characters at all,
// is not in the layout.
bool InLayout(const GlyphUnicode& unicode, const CodePage& layout) {
  return std::any_of(unicode.singles.begin(), unicode.singles.end(), [&](char32_t c) { return layout.CodeOf(c).has_value(); });
}

// Adds one source's glyphs to the font's: a glyph replaces one of an earlier source with the
// same code, in its place; the source's own glyphs follow each other in its order.
class GlyphAdder {
 public:
  // Must be built before the source adds its first glyph, since the index takes in what the font
  // holds at this moment. Where earlier glyphs share a code, emplace keeps the first of them.
  GlyphAdder(Font& font, const ReadOptions& options, SourceInfo& info) : font_(font), options_(options), info_(info) {
    if (!options.keepGlyphs) return;
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) earlier_.emplace(font.glyphs[i].code, i);
  }
  // A glyph that passes the layout is moved into the font. The layout is tested before the code,
  // so a glyph outside it does not replace an earlier source's glyph either.
  void Add(Glyph&& g) {
    if (!options_.keepGlyphs) return;
    if (options_.layout && !InLayout(g.unicode, *options_.layout)) {
      ++info_.notInLayout;
      return;
    }
    // Indexes stay right because glyphs are only replaced or appended, never removed. Appended
    // ones are not entered in earlier_, so two glyphs of one source with the same new code are
    // both kept.
    if (const auto at = earlier_.find(g.code); at != earlier_.end())
      font_.glyphs[at->second] = std::move(g);
    else
      font_.glyphs.push_back(std::move(g));
  }

 private:
  Font& font_;
  const ReadOptions& options_;
  SourceInfo& info_;
  // Code to index in font_.glyphs, for glyphs of earlier sources only.
  std::unordered_map<std::uint32_t, std::size_t> earlier_;
};

// `page` may be null. A code whose character is 0 counts as having none, and the result is then
// empty.
GlyphUnicode PageUnicode(const CodePage* page, std::uint32_t code) {
  GlyphUnicode u;
  if (page && page->CharOf(code) != 0) u.singles.push_back(page->CharOf(code));
  return u;
}

// Copies the rows, so PSF data and the shared raster buffers need not outlive the call. `rows`
// must cover the whole cell.
Glyph CellGlyph(std::uint32_t code, GlyphUnicode unicode, const Cell& cell, const std::uint8_t* rows) {
  Glyph g{code, std::move(unicode), true, cell.width, cell.height, {}};
  g.rows.assign(rows, rows + g.RowBytes() * static_cast<std::size_t>(cell.height));
  return g;
}

// Takes a glyph's place in the file as its code. Each glyph goes to the adder, but only the first
// 256 can go to the converter's store.
SourceResult FromPsf(Font& font, std::string_view bytes, const ReadOptions& options, SourceResult result) {
  const PsfParse parse = ParsePsf(bytes);
  // Returns before the font is touched, so a broken PSF leaves it as it was.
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
  GlyphAdder adder(font, options, info);
  for (std::size_t code = 0; code < psf.count; ++code) {
    // In a font of 512 glyphs, codes 0 to 255 fill the slots and 256 to 511 make `outside` 256.
    // Without keepStore the first 256 take neither branch and are not counted as outside.
    if (code < 256 && options.keepStore) {
      auto record = CellRecord(font.store, cell, 0, cell.width, psf.Glyph(code));
      if (!record) return {false, "out of memory", info};
      font.store.slots[code] = std::move(*record);
    } else if (code >= 256) {
      ++info.outside;
    }
    const auto position = static_cast<std::uint32_t>(code);
    // The font's own table comes before the code page, even for a glyph whose table entry is
    // empty.
    adder.Add(CellGlyph(position, psf.table ? (*psf.table)[code] : PageUnicode(options.codePage, position), cell,
                        psf.Glyph(code)));
    ++info.stored;
  }
  // Once set by one source, this stays set for those that follow.
  font.ownUnicode = font.ownUnicode || psf.table.has_value();
  result.ok = true;
  return result;
}

// Places a glyph into the font's bounding box by its offsets; false when some ink fell outside.
bool PlaceInCell(const BdfHeader& bdf, const BdfGlyph& g, const Cell& cell, std::uint8_t* rows) {
  // The two rasters have row lengths of their own: a narrow glyph may take one byte a row where
  // the cell takes two.
  const std::size_t rowBytes = fontconv::RowBytes(static_cast<std::size_t>(cell.width));
  const std::size_t glyphRowBytes = fontconv::RowBytes(static_cast<std::size_t>(g.box.width));
  // BDF offsets count upwards from the baseline, rows downwards from the top. With an ascent of
  // 12, a glyph box 10 high at y 0 starts at row 12 - 10 = 2 and ends at row 11, just above the
  // baseline.
  const int top = cell.ascent - (g.box.y + g.box.height);
  // Measured from the font box's left edge: with the font box at x -1, a glyph at x 0 starts in
  // column 1.
  const int left = g.box.x - bdf.box.x;
  bool inside = true;
  for (int y = 0; y < g.box.height; ++y)
    for (int x = 0; x < g.box.width; ++x) {
      const std::size_t from = static_cast<std::size_t>(y) * glyphRowBytes + static_cast<std::size_t>(x) / 8;
      // The leftmost pixel is the highest bit. Blank pixels are passed over before the range test,
      // so an empty margin beyond the cell does not count as cut.
      if ((g.rows[from] & (0x80u >> (x % 8))) == 0) continue;
      const int cx = x + left, cy = y + top;
      if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height) {
        inside = false;
        continue;
      }
      // Bits are only ever added, so the caller has to clear `rows` first.
      rows[static_cast<std::size_t>(cy) * rowBytes + static_cast<std::size_t>(cx) / 8] |=
          static_cast<std::uint8_t>(0x80u >> (cx % 8));
    }
  return inside;
}

// What the BDF reader needs across the glyphs of one font.
class BdfGlyphs {
 public:
  BdfGlyphs(Font& font, const ReadOptions& options, SourceInfo& info)
      : font_(font), options_(options), info_(info), adder_(font, options, info) {}

  // Runs once per source, before any glyph is placed: it sets the cell, the raster buffer and the
  // way codes become characters. Add calls it at the first glyph, FromBdf when there was none.
  std::string Header(const BdfHeader& bdf) {
    info_.format = Format::Bdf;
    info_.name = bdf.name;
    info_.registry = bdf.registry + (bdf.encoding.empty() ? "" : "-" + bdf.encoding);
    if (bdf.box.width == 0 || bdf.box.height == 0) return "a bounding box of no size";
    // The box's y is negative when it reaches below the baseline: a height of 16 and a y of -4
    // give an ascent of 12.
    cell_ = Cell{bdf.box.width, bdf.box.height, bdf.box.height + bdf.box.y};
    info_.cell = cell_;
    unicode_ = bdf.Unicode();
    info_.unicodeTable = unicode_;
    // A font not in Unicode gets its characters through the page its registry names. If no page is
    // found, its glyphs keep their codes but have no characters, unless a glyph brings its own.
    if (!unicode_) {
      const std::string charset = RegistryCharset(bdf.registry, bdf.encoding);
      registryPage_ = charset.empty() ? std::nullopt : CodePage::Open(charset, CodePage::Controls::kAsControls);
      if (registryPage_) info_.charset = charset;
      info_.unicodeTable = registryPage_.has_value();
    }
    font_.ownUnicode = font_.ownUnicode || info_.unicodeTable;
    NoDescriptor(font_.store);
    // Sized once here and used again for every glyph of the source.
    raster_.assign(fontconv::RowBytes(static_cast<std::size_t>(cell_.width)) * static_cast<std::size_t>(cell_.height), 0);
    return {};
  }

  std::string Add(const BdfHeader& bdf, BdfGlyph& g) {
    // The count goes up for each glyph, also for those left out below; its old value of 0 marks
    // the first one.
    if (info_.inFile++ == 0)
      if (std::string error = Header(bdf); !error.empty()) return error;
    // A glyph without a standard encoding may carry a second number: "ENCODING -1 300" gives code
    // 300. If that is negative too, the glyph is left out as uncoded.
    const long code = g.encoding >= 0 ? g.encoding : g.other;
    if (code < 0 || code > 0xFFFFFFFF) {
      ++info_.uncoded;
      return {};
    }
    // The glyph's own characters come first, then its encoding as a Unicode value, then the
    // registry's page. A glyph known only by its second number gets none from the last two.
    GlyphUnicode unicode;
    if (g.unicode)
      unicode = std::move(*g.unicode);
    else if (unicode_ && g.encoding >= 0 && g.encoding <= 0x10FFFF)
      unicode.singles.push_back(static_cast<char32_t>(g.encoding));
    else if (!unicode_ && g.encoding >= 0)
      unicode = PageUnicode(registryPage_ ? &*registryPage_ : nullptr, static_cast<std::uint32_t>(g.encoding));
    // PlaceInCell only sets bits; without this the ink of the glyph before would show through.
    std::fill(raster_.begin(), raster_.end(), 0);
    if (!PlaceInCell(bdf, g, cell_, raster_.data())) ++info_.cut;
    // The converter's code: a Unicode font's through the code page, another's as it stands.
    std::optional<unsigned> storeCode;
    // A code that is no character is its own slot if below 256. A character is looked up in the
    // code page: with CP437, U+00E9 goes to slot 130. Only the glyph's first character is tried,
    // and without a code page there is no slot.
    if (g.encoding < 0 || !(unicode_ || g.unicode))
      storeCode = code < 256 ? std::optional<unsigned>(static_cast<unsigned>(code)) : std::nullopt;
    else if (!unicode.singles.empty() && options_.codePage && options_.keepStore)
      storeCode = options_.codePage->CodeOf(unicode.singles[0]);
    if (storeCode && !options_.keepStore) {
      // Only the cell formats are written: the converter's store is left empty.
    } else if (storeCode) {
      // The raster is the whole cell, so its left offset is the font box's, while the advance
      // stays the glyph's own. A later glyph for the same slot replaces this one.
      auto record = CellRecord(font_.store, cell_, bdf.box.x, g.advance, raster_.data());
      if (!record) return "out of memory";
      font_.store.slots[*storeCode] = std::move(*record);
    } else {
      ++info_.outside;
    }
    Glyph glyph = CellGlyph(static_cast<std::uint32_t>(code), std::move(unicode), cell_, raster_.data());
    // The code is a character only in a Unicode font and only when it came from the standard
    // encoding; otherwise it is a position.
    glyph.byPosition = !(unicode_ && g.encoding >= 0);
    adder_.Add(std::move(glyph));
    ++info_.stored;
    return {};
  }

 private:
  Font& font_;
  const ReadOptions& options_;
  SourceInfo& info_;
  GlyphAdder adder_;
  // Not valid until Header has run, like the three members below.
  Cell cell_;
  bool unicode_ = false;
  // Stays empty for a Unicode font and for a registry without a known page.
  std::optional<CodePage> registryPage_;
  std::vector<std::uint8_t> raster_;
};

SourceResult FromBdf(Font& font, LineSource& lines, const ReadOptions& options, SourceResult result) {
  BdfHeader header;
  // Keeps a reference to result.info, so the counts it makes are already in the result that is
  // returned.
  BdfGlyphs glyphs(font, options, result.info);
  std::string error = ReadBdf(lines, header, [&](const BdfHeader& h, BdfGlyph& g) { return glyphs.Add(h, g); });
  // Without glyphs Add never ran, so the header is taken and checked here; a font of no glyphs is
  // still a readable source.
  if (error.empty() && result.info.inFile == 0) error = glyphs.Header(header);
  if (!error.empty()) return {false, error, result.info};
  result.ok = true;
  return result;
}

// The line number is put only before faults that belong to one line of a text font.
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

// The converter's own readers, on the bytes in memory; their glyphs join the cell formats'
// with their records' rasters.
SourceResult FromConverter(Font& font, std::string_view bytes, Format format, std::optional<Cell> cell,
                           const ReadOptions& options, SourceResult result) {
  // The glyphs are read back from the store's slots, so the readers fill the store whatever
  // options.keepStore says.
  fontconv::InFile file = fontconv::InFile::FromBytes(bytes);
  SourceInfo& info = result.info;
  info.format = format;
  info.cell = cell;
  // `cell` is dereferenced for a screen font alone, so a caller passing Format::Screen must give
  // one; the other two forms may pass none.
  info.report = format == Format::LaserJet ? fontconv::ReadLaserJet(font.store, kAllCodes, file)
                : format == Format::Text   ? fontconv::ReadText(font.store, kAllCodes, file)
                                           : fontconv::ReadScreen(font.store, kAllCodes, file,
                                                                  {8, static_cast<std::uint8_t>(cell->height)});
  const ReadOutcome o = info.report.outcome;
  if (info.report.failed || o == ReadOutcome::OutOfMemory || o == ReadOutcome::TooShort || o == ReadOutcome::TooLong)
    return {false, ReadFault(info.report), info};
  std::vector<int> codes = info.report.Stored();
  // A file may store one code twice, the slot keeping one record. Codes 65, 66, 65 sort to 65, 65,
  // 66 and shrink to 65, 66, so `stored` is 2. unique drops neighbours only, hence the sort.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  info.stored = codes.size();
  // Events include skipped characters, so this can be greater than `stored`.
  info.inFile = info.report.events.size();
  GlyphAdder adder(font, options, info);
  for (int code : codes) {
    const auto& record = font.store.slots[static_cast<std::size_t>(code)];
    if (!record || record->size() < fontconv::kCharacterDescriptorSize) continue;
    const int width = fontconv::GlyphU16(*record, fontconv::glyph::kWidth);
    // A record of no width has no pixels, so its height is taken as 0 and its raster stays empty.
    const int height = width == 0 ? 0 : fontconv::GlyphU16(*record, fontconv::glyph::kHeight);
    Glyph g{static_cast<std::uint32_t>(code), PageUnicode(options.codePage, static_cast<std::uint32_t>(code)), true, width, height, {}};
    // Starts out blank because the loop below writes only the pixels that are set.
    g.rows.assign(g.RowBytes() * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (fontconv::GlyphPixel(*record, static_cast<std::size_t>(x), static_cast<std::size_t>(y)))
          g.rows[static_cast<std::size_t>(y) * g.RowBytes() + static_cast<std::size_t>(x) / 8] |=
              static_cast<std::uint8_t>(0x80u >> (x % 8));
    adder.Add(std::move(g));
  }
  result.ok = true;
  return result;
}

// PCF and outline fonts, through FreeType.
SourceResult FromFreeType(Font& font, std::string_view bytes, const ReadOptions& options, SourceResult result) {
  SourceInfo& info = result.info;
  GlyphAdder adder(font, options, info);
  FreeTypeFont face;
  if (std::string error = face.Open(bytes, options.size); !error.empty()) return {false, error, info};
  info.format = face.Outline() ? Format::Outline : Format::Pcf;
  info.name = face.Name();
  info.registry = face.Registry();
  const Cell cell = face.CellOf();
  info.cell = cell;
  const bool unicode = face.Unicode();
  std::optional<CodePage> registryPage;
  // A face with Unicode codes needs no page. For others the charset's page gives the characters,
  // and without one the glyphs have codes only.
  if (!unicode && !face.Charset().empty()) registryPage = CodePage::Open(face.Charset(), CodePage::Controls::kAsControls);
  if (registryPage) info.charset = face.Charset();
  info.unicodeTable = unicode || registryPage.has_value();
  font.ownUnicode = font.ownUnicode || info.unicodeTable;
  NoDescriptor(font.store);
  // One buffer serves the whole face; CellRecord and CellGlyph copy out of it before the callback
  // returns.
  std::vector<std::uint8_t> raster(fontconv::RowBytes(static_cast<std::size_t>(cell.width)) * static_cast<std::size_t>(cell.height));
  const std::string error = face.ForEachGlyph(raster, [&](std::uint32_t code, bool cut) -> std::string {
    ++info.inFile;
    info.cut += cut;
    GlyphUnicode u;
    // A code above 0x10FFFF is no Unicode character: the glyph is kept, but without one.
    if (unicode && code <= 0x10FFFF)
      u.singles.push_back(static_cast<char32_t>(code));
    else if (!unicode)
      u = PageUnicode(registryPage ? &*registryPage : nullptr, code);
    std::optional<unsigned> storeCode;
    // As for BDF: a Unicode code finds its slot through the code page, any other code below 256 is
    // the slot.
    if (unicode && options.keepStore)
      storeCode = options.codePage ? options.codePage->CodeOf(static_cast<char32_t>(code)) : std::nullopt;
    else if (!unicode && code < 256)
      storeCode = code;
    if (storeCode && !options.keepStore) {
      // Only the cell formats are written.
    } else if (storeCode) {
      // Unlike a BDF glyph, each of these gets the cell's full width as its advance.
      auto record = CellRecord(font.store, cell, 0, cell.width, raster.data());
      if (!record) return "out of memory";
      font.store.slots[*storeCode] = std::move(*record);
    } else {
      ++info.outside;
    }
    Glyph g = CellGlyph(code, std::move(u), cell, raster.data());
    g.byPosition = !unicode;
    adder.Add(std::move(g));
    ++info.stored;
    return {};
  });
  if (!error.empty()) return {false, error, info};
  result.ok = true;
  return result;
}

// A raw screen font is told by its size alone: 256 cells of 16, 14 or 8 rows, or of the
// height asked.
std::optional<int> ScreenHeight(std::size_t size, std::optional<int> height) {
  // The height asked is tried first: 12 fits a file of 256 * 12 = 3072 bytes. If it does not fit,
  // the usual heights are still tried, so 4096 bytes give 16 even when 12 was asked.
  if (height && size == 256u * static_cast<std::size_t>(*height)) return *height;
  for (int h : {16, 14, 8})
    if (size == 256u * static_cast<std::size_t>(h)) return h;
  return std::nullopt;
}

// The LaserJet and text forms fix no raster cell, but their descriptor names one: CellWidth,
// CellHeight and BaselinePos, the last row above the baseline. A cell no console font has is
// no cell.
std::optional<Cell> DescriptorCell(const fontconv::FontDescriptor& d) {
  const int width = d.S16(fontconv::Info(fontconv::Field::CellWidth).offset);
  const int height = d.S16(fontconv::Info(fontconv::Field::CellHeight).offset);
  const int baseline = d.S16(fontconv::Info(fontconv::Field::BaselinePos).offset);
  // Also keeps the clamp below valid, which needs a height of at least 1.
  if (width < 1 || height < 1 || width > 256 || height > 256) return std::nullopt;
  // The baseline is a row number from 0, the ascent a count: row 11 gives 12. In a cell 16 high, a
  // baseline of 20 is held to 16 and one of -5 to 1.
  return Cell{width, height, std::clamp(baseline + 1, 1, height)};
}

// The common end of every reader. A failed source passes through unchanged and alters neither the
// font's cell nor its count of sources.
SourceResult Finish(Font& font, SourceResult result) {
  if (!result.ok) return result;
  // Has to come before DescriptorCell, which reads the merged descriptor.
  fontconv::MergeDescriptor(font.store, false);
  if (result.info.format == Format::LaserJet || result.info.format == Format::Text)
    result.info.cell = DescriptorCell(font.store.output.descriptor);
  // The last source that has a cell decides; one without leaves the earlier cell in place.
  if (result.info.cell) font.cell = result.info.cell;
  ++font.sources;
  return result;
}

}  // namespace

SourceResult ReadBdfSource(Font& font, LineSource& lines, const ReadOptions& options) {
  return Finish(font, FromBdf(font, lines, options, {}));
}

SourceResult ReadSource(Font& font, std::string_view bytes, const ReadOptions& options) {
  SourceResult result;
  // Owns the unpacked bytes that `bytes` views from then on, so it must live until the readers
  // below are done.
  std::string inflated;
  // Only one layer is unpacked; the formats below are then tested on the unpacked bytes.
  if (LooksLikeGzip(bytes)) {
    Gunzipped g = Gunzip(bytes, kMaxUncompressed);
    if (!g.bytes) return {false, g.error, result.info};
    inflated = std::move(*g.bytes);
    bytes = inflated;
    result.info.compressed = true;
  }
  if (LooksLikePsf(bytes)) return Finish(font, FromPsf(font, bytes, options, std::move(result)));
  if (LooksLikeBdf(bytes)) {
    TextLines Lines(bytes);
    return Finish(font, FromBdf(font, Lines, options, std::move(result)));
  }
  if (LooksLikeFreeTypeFont(bytes)) return Finish(font, FromFreeType(font, bytes, options, std::move(result)));
  // Each test gets a file of its own, so what the first one reads cannot move the start of the
  // second.
  fontconv::InFile probe = fontconv::InFile::FromBytes(bytes);
  fontconv::InFile probeText = fontconv::InFile::FromBytes(bytes);
  if (fontconv::HasLaserJetHeader(probe))
    return Finish(font, FromConverter(font, bytes, Format::LaserJet, std::nullopt, options, std::move(result)));
  if (fontconv::LooksLikeTextFont(probeText))
    return Finish(font, FromConverter(font, bytes, Format::Text, std::nullopt, options, std::move(result)));
  // Tried last, because a size says nothing of the content: any other font of 4096 bytes would
  // pass as a screen font.
  if (const auto h = ScreenHeight(bytes.size(), options.height))
    return Finish(font, FromConverter(font, bytes, Format::Screen, ConsoleCell(8, *h), options, std::move(result)));
  return {false,
          "not a font q19font knows (PSF, BDF, PCF, TrueType or OpenType, the converter's LaserJet or text "
          "fonts, or a raw screen font of 4096, 3584 or 2048 bytes)",
          result.info};
}

std::size_t ApplyLayout(Font& font, const CodePage& layout) {
  const Cell cell = font.cell.value_or(ConsoleCell(8, 16));
  std::unordered_map<char32_t, std::size_t> byChar;
  // Runs from the last glyph to the first, so the lowest index is written last. If glyphs 3 and 7
  // both have U+0041, 7 is entered and then overwritten by 3. An empty font skips the loop.
  for (std::size_t i = font.glyphs.size(); i-- > 0;)
    for (char32_t c : font.glyphs[i].unicode.singles) byChar[c] = i;  // the first glyph wins
  std::deque<Glyph> laid;
  std::size_t missing = 0;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const char32_t c = layout.CharOf(code);
    // A code for which the page has no character gets a blank glyph too, but is not counted as
    // missing.
    const auto at = c == 0 ? byChar.end() : byChar.find(c);
    if (at == byChar.end()) {
      missing += c != 0;
      Glyph blank{code, {}, true, cell.width, cell.height, {}};
      blank.rows.assign(blank.RowBytes() * static_cast<std::size_t>(cell.height), 0);
      laid.push_back(std::move(blank));
      continue;
    }
    // Copied, not moved, since a page may have the same character at several codes.
    Glyph g = font.glyphs[at->second];
    g.code = code;
    // The glyph's other characters and its sequences are dropped; it now stands for this one
    // alone.
    g.unicode = {std::u32string(1, c), {}};
    laid.push_back(std::move(g));
  }
  // The font now holds exactly 256 glyphs, and those of no character on the page are gone. This is
  // why it must follow the last source.
  font.glyphs = std::move(laid);
  font.ownUnicode = true;
  return missing;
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
  // Reached only for a value that is none of the kinds above.
  return {};
}

}  // namespace q19::font
