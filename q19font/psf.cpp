// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/psf.h"

#include "q19font/utf8.h"

namespace q19::font {

namespace {

// Turns PSF files into PsfFont and back. ParsePsf picks a version by its magic; the parser for it
// checks the header's numbers before any glyph byte is copied, and a failure gives a reason in
// place of a font. Both versions share ParseTable, which is handed the function that reads one
// item of that version's Unicode table. EncodePsf writes header, bitmaps and table in file order,
// and trusts the font's fields to agree with each other.
constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
// Either of the last two bits makes the parser read a table; the encoder sets the last when some
// glyph has a sequence.
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1HasTable = 0x02, kPsf1HasSequences = 0x04;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::size_t kPsf2HeaderSize = 32;
// Bounds far beyond any console font, so that a hostile header cannot ask for gigabytes.
constexpr std::size_t kMaxSide = 256;
// Code points and sequences of a whole Unicode table: real fonts hold a few thousand, and a
// bomb of marks that compresses to kilobytes must not take gigabytes.
constexpr std::size_t kMaxTableItems = 1u << 20;

// Little-endian, built from the highest byte down: 00 01 00 00 gives 256. The caller must have
// checked that four bytes are there.
std::uint32_t Word(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

void PutWord(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

bool StartsWith(std::string_view bytes, const std::uint8_t* magic, std::size_t n) {
  if (bytes.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<std::uint8_t>(bytes[i]) != magic[i]) return false;
  return true;
}

// One item of a Unicode table: a code point, a sequence's start, a glyph's end, or a fault.
enum class Mark { Code, StartSequence, End, Broken };

// PSF1: 16-bit little-endian units, FFFE and FFFF the marks.
Mark NextPsf1(std::string_view t, std::size_t& at, char32_t& code) {
  // The position moves by two only after this check, so it cannot pass the end and the subtraction
  // cannot wrap. A lone last byte is a fault.
  if (t.size() - at < 2) return Mark::Broken;
  code = static_cast<std::uint8_t>(t[at]) | static_cast<std::uint8_t>(t[at + 1]) << 8;
  at += 2;
  return code == 0xFFFF ? Mark::End : code == 0xFFFE ? Mark::StartSequence : Mark::Code;
}

// PSF2: UTF-8, the bytes FE and FF (never part of UTF-8) the marks.
Mark NextPsf2(std::string_view t, std::size_t& at, char32_t& code) {
  if (at >= t.size()) return Mark::Broken;
  const auto b = static_cast<std::uint8_t>(t[at]);
  // Marks are taken out before decoding, since the decoder would refuse these two bytes.
  if (b == 0xFF || b == 0xFE) {
    ++at;
    return b == 0xFF ? Mark::End : Mark::StartSequence;
  }
  const auto decoded = DecodeUtf8(t, at);
  if (!decoded) return Mark::Broken;
  code = *decoded;
  return Mark::Code;
}

struct TableParse {
  std::optional<std::vector<GlyphUnicode>> table;
  std::string error;
};

// The table of `count` glyphs, or why there is none.
template <typename Next>
TableParse ParseTable(std::string_view t, std::size_t count, Next next) {
  std::vector<GlyphUnicode> table;
  std::size_t at = 0, items = 0;
  for (std::size_t g = 0; g < count; ++g) {
    GlyphUnicode entry;
    // Points at the list now being filled: first the single characters, then the newest sequence
    // after each start mark. The units 0041 0391 FFFE 0041 030A FFFF give the singles U+0041 and
    // U+0391 and one sequence, U+0041 U+030A. Growing the sequences may move them, but the pointer
    // is set anew at that same step.
    std::u32string* current = &entry.singles;
    for (char32_t code = 0;;) {
      const Mark mark = next(t, at, code);
      if (mark == Mark::Broken) return {std::nullopt, "the Unicode table is broken or ends early"};
      if (mark == Mark::End) break;
      // Counted over the whole table, not per glyph. Start marks count too, since an empty
      // sequence also takes memory; end marks are already limited by the number of glyphs. Item
      // 1,048,576 still passes, the next one fails.
      if (++items > kMaxTableItems) return {std::nullopt, "a Unicode table larger than any font's"};
      if (mark == Mark::StartSequence)
        current = &entry.sequences.emplace_back();
      else
        current->push_back(code);
    }
    table.push_back(std::move(entry));
  }
  return {std::move(table), {}};
}

PsfParse Fail(std::string why) { return {std::nullopt, std::move(why)}; }

PsfParse ParsePsf1(std::string_view b) {
  if (b.size() < 4) return Fail("the PSF1 header ends early");
  const auto mode = static_cast<std::uint8_t>(b[2]);
  PsfFont f;
  f.version = 1;
  f.width = 8;
  f.height = static_cast<std::uint8_t>(b[3]);
  f.count = mode & kPsf1Mode512 ? 512 : 256;
  // The three known bits add up to 7, so a mode of 8 or more has a bit this reader does not know.
  if (mode > (kPsf1Mode512 | kPsf1HasTable | kPsf1HasSequences)) return Fail("unknown PSF1 mode bits");
  if (f.height == 0) return Fail("glyphs of height 0");
  const std::size_t size = f.count * f.BytesPerGlyph();
  // The header check above keeps this subtraction from wrapping. At most 512 * 255 bytes are asked
  // for, as the height is one byte.
  if (b.size() - 4 < size) return Fail("the glyphs end early");
  f.bitmaps.assign(b.begin() + 4, b.begin() + 4 + static_cast<std::ptrdiff_t>(size));
  if (mode & (kPsf1HasTable | kPsf1HasSequences)) {
    TableParse parsed = ParseTable(b.substr(4 + size), f.count, NextPsf1);
    if (!parsed.table) return Fail(parsed.error);
    f.table = std::move(parsed.table);
  }
  return {std::move(f), {}};
}

PsfParse ParsePsf2(std::string_view b) {
  if (b.size() < kPsf2HeaderSize) return Fail("the PSF2 header ends early");
  if (Word(b, 4) != 0) return Fail("unknown PSF2 version " + std::to_string(Word(b, 4)));
  const std::size_t header = Word(b, 8), flags = Word(b, 12), count = Word(b, 16), charSize = Word(b, 20);
  PsfFont f;
  f.version = 2;
  f.height = Word(b, 24);
  f.width = Word(b, 28);
  f.count = count;
  // Glyphs start where the header says it ends, so a longer header is skipped over. The upper
  // bound also keeps b.size() - header from wrapping further down.
  if (header < kPsf2HeaderSize || header > b.size()) return Fail("a PSF2 header size out of the file");
  if (f.width == 0 || f.height == 0 || f.width > kMaxSide || f.height > kMaxSide)
    return Fail("glyphs of " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels");
  // The size is stored although it follows from the sides, and the two must agree: 12 x 3 pixels
  // take 2 bytes a row, 6 a glyph.
  if (charSize != f.BytesPerGlyph()) return Fail("bytes per glyph do not match width and height");
  // Checked before the multiplication, so a count such as 4294967295 never reaches it.
  if (count == 0 || count > kMaxGlyphs) return Fail(std::to_string(count) + " glyphs");
  const std::size_t size = count * charSize;
  if (b.size() - header < size) return Fail("the glyphs end early");
  f.bitmaps.assign(b.begin() + static_cast<std::ptrdiff_t>(header),
                   b.begin() + static_cast<std::ptrdiff_t>(header + size));
  if (flags & kPsf2HasTable) {
    TableParse parsed = ParseTable(b.substr(header + size), count, NextPsf2);
    if (!parsed.table) return Fail(parsed.error);
    f.table = std::move(parsed.table);
  }
  return {std::move(f), {}};
}

}  // namespace

// Looks at the magic alone: a file it accepts may still be refused by ParsePsf.
bool LooksLikePsf(std::string_view bytes) {
  return StartsWith(bytes, kPsf1Magic, 2) || StartsWith(bytes, kPsf2Magic, 4);
}

PsfParse ParsePsf(std::string_view bytes) {
  if (StartsWith(bytes, kPsf1Magic, 2)) return ParsePsf1(bytes);
  if (StartsWith(bytes, kPsf2Magic, 4)) return ParsePsf2(bytes);
  return Fail("not a PSF font");
}

std::string EncodePsf(const PsfFont& f) {
  if (!f.table) return EncodePsf(f, {});
  std::vector<const GlyphUnicode*> table;
  table.reserve(f.table->size());
  // Pointers into the font's own table, valid for the length of the call, spare a copy of the
  // characters.
  for (const GlyphUnicode& e : *f.table) table.push_back(&e);
  return EncodePsf(f, table);
}

std::string EncodePsf(const PsfFont& f, const std::vector<const GlyphUnicode*>& table) {
  // A table is written when the font has one or entries are passed, but its contents come from the
  // parameter alone.
  const bool hasTable = f.table.has_value() || !table.empty();
  std::string out;
  out.reserve(kPsf2HeaderSize + f.bitmaps.size() + (hasTable ? table.size() * 8 : 0));
  if (f.version == 1) {
    bool sequences = false;
    for (const GlyphUnicode* e : table) sequences = sequences || (e && !e->sequences.empty());
    out = {static_cast<char>(kPsf1Magic[0]), static_cast<char>(kPsf1Magic[1]),
           static_cast<char>((f.count == 512 ? kPsf1Mode512 : 0) | (hasTable ? kPsf1HasTable : 0) |
                             (sequences ? kPsf1HasSequences : 0)),
           static_cast<char>(f.height)};
  } else {
    out.assign(reinterpret_cast<const char*>(kPsf2Magic), 4);
    // Height goes before width. Three glyphs of 12 x 3 with a table give 0, 32, 1, 3, 6, 3, 12.
    for (const std::size_t w : {std::size_t{0}, kPsf2HeaderSize, std::size_t{hasTable ? kPsf2HasTable : 0u},
                                f.count, f.BytesPerGlyph(), f.height, f.width})
      PutWord(out, static_cast<std::uint32_t>(w));
  }
  out.append(f.bitmaps.begin(), f.bitmaps.end());
  if (!hasTable) return out;
  // PSF1 writes the low byte first, so U+263A becomes 3A 26. Its marks pass through here as well;
  // PSF2's are pushed as raw bytes, because UTF-8 encoding would change them.
  const auto unit = [&](char32_t c) {
    if (f.version == 1) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8 & 0xFF));
    } else {
      AppendUtf8(out, c);
    }
  };
  const auto end = [&] {
    if (f.version == 1) unit(0xFFFF); else out.push_back(static_cast<char>(0xFF));
  };
  // Runs over the glyphs, not the entries given: a reader finds a glyph's entry by counting end
  // marks, so a missing or null entry still needs one.
  for (std::size_t g = 0; g < f.count; ++g) {
    const GlyphUnicode* e = g < table.size() ? table[g] : nullptr;
    if (e) {
      for (char32_t c : e->singles) unit(c);
      for (const auto& s : e->sequences) {
        if (f.version == 1) unit(0xFFFE); else out.push_back(static_cast<char>(0xFE));
        for (char32_t c : s) unit(c);
      }
    }
    end();
  }
  return out;
}

}  // namespace q19::font
