// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/bdf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace q19::font {

namespace {

constexpr int kMaxSide = 256;  // beyond any bitmap font; bounds what a header can ask
constexpr std::size_t kMaxUnicodeItems = 256;  // code points in one glyph's comment

// The first words of one line, split at blanks and tabs, without allocating: a BDF line that
// matters has at most five.
struct Words {
  // The views point into the line given to the constructor, so they are good only as long as its
  // text is.
  std::array<std::string_view, 6> word{};
  std::size_t count = 0;

  explicit Words(std::string_view line) {
    std::size_t at = 0;
    // Stops when the six slots are full and drops what follows, so a size of 6 means six words or
    // more.
    while (at < line.size() && count < word.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::size_t end = at;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      // Blanks at the end of the line leave an empty stretch here, which must not count as a word.
      if (end > at) word[count++] = line.substr(at, end - at);
      at = end;
    }
  }
  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return word[i]; }
};

// The whole word has to be one decimal number: "12" and "-3" pass, while "12x", "+3", an empty
// word and a number too large for a long fail. After a failure `value` may still have changed.
bool Number(std::string_view word, long& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

bool Numbers(const Words& words, std::size_t count, long* out) {
  // Word 0 is the keyword, so `count` numbers need one word more. Further words are ignored:
  // "DWIDTH 8 0" read with a count of 1 gives 8.
  if (words.size() < count + 1) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!Number(words[i + 1], out[i])) return false;
  return true;
}

bool BoxOf(const Words& words, BdfBox& box) {
  long v[4];
  if (!Numbers(words, 4, v)) return false;
  // Checked while still long, so the casts to int lose nothing. The largest box takes 32 bytes a
  // row and 256 rows, 8192 bytes a glyph. A failure leaves `box` as it was.
  if (v[0] < 0 || v[1] < 0 || v[0] > kMaxSide || v[1] > kMaxSide || v[2] < -kMaxSide || v[2] > kMaxSide ||
      v[3] < -kMaxSide || v[3] > kMaxSide)
    return false;
  box = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
  return true;
}

// A property's value: a quoted string (with "" for a quote) or a word.
std::string PropertyValue(std::string_view line, std::string_view key) {
  // The key is the first word of the line, so the search finds it there and never fails.
  std::string_view rest = line.substr(line.find(key) + key.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '"') {
    const Words words(rest);
    return std::string(words.empty() ? std::string_view() : words[0]);
  }
  std::string value;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    // A quote followed by another stands for one quote, and a single one ends the value: "a""b" in
    // quotes reads as a"b. Without a closing quote the value runs to the end of the line.
    if (rest[i] != '"') {
      value.push_back(rest[i]);
    } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
      value.push_back('"');
      ++i;
    } else {
      break;
    }
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One BITMAP row: at least the row's bytes in hexadecimal; digits beyond them are padding.
bool HexRow(std::string_view word, std::size_t bytes, std::uint8_t* out) {
  // For one byte, "18" and "1800" both give 0x18, while "8" is too short. The padding must be
  // hexadecimal too, so "18G0" fails, and `out` is written only after both checks.
  if (word.size() < 2 * bytes) return false;
  for (char c : word)
    if (HexDigit(c) < 0) return false;
  for (std::size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<std::uint8_t>(HexDigit(word[2 * i]) << 4 | HexDigit(word[2 * i + 1]));
  return true;
}

// "U+0041", or "U+0041+U+030A" for a sequence.
bool UnicodeItem(std::string_view word, std::u32string& out) {
  out.clear();
  for (;;) {
    // Each turn takes one code point. "U+0041+U+030A" leaves "0041+U+030A", the next '+' ends the
    // digits at 4, and "U+030A" remains for the second turn. A '+' at the very end leaves an empty
    // rest, which fails here.
    if (!word.starts_with("U+")) return false;
    word.remove_prefix(2);
    const std::size_t end = std::min(word.find('+'), word.size());
    unsigned long v = 0;
    const auto [at, error] = std::from_chars(word.data(), word.data() + end, v, 16);
    // At least one and at most six digits, all of them hexadecimal, and no value above the last
    // Unicode code point.
    if (error != std::errc{} || at != word.data() + end || end == 0 || end > 6 || v > 0x10FFFF) return false;
    out.push_back(static_cast<char32_t>(v));
    if (end == word.size()) return true;
    word.remove_prefix(end + 1);
  }
}

// "COMMENT Unicode U+0041 U+0410 U+0041+U+030A": the characters of one glyph; empty when the
// comment is another one.
std::optional<GlyphUnicode> UnicodeComment(std::string_view line) {
  std::size_t at = line.find("COMMENT");
  if (at == std::string_view::npos) return std::nullopt;
  line.remove_prefix(at + 7);
  GlyphUnicode unicode;
  bool first = true;
  std::size_t items = 0;
  for (;;) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) break;
    std::size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    if (first) {
      if (word != "Unicode") return std::nullopt;
      first = false;
      continue;
    }
    std::u32string item;
    // One bad item, or one too many, discards the whole comment, so a glyph never gets half a
    // mapping.
    if (!UnicodeItem(word, item) || ++items > kMaxUnicodeItems) return std::nullopt;
    if (item.size() == 1)
      unicode.singles.push_back(item[0]);
    else
      unicode.sequences.push_back(std::move(item));
  }
  // No word followed COMMENT. "COMMENT Unicode" alone passes and returns a mapping with no
  // characters, which is not the same as no mapping.
  if (first) return std::nullopt;
  return unicode;
}

// One pass over one font: Run reads the header and hands each STARTCHAR to Glyph, and both take
// lines through NextLine so that the line number stays right. It holds references, so the source,
// the header and the sink must outlive it.
class Parser {
 public:
  Parser(LineSource& lines, BdfHeader& header, const BdfGlyphSink& sink) : lines_(lines), font_(header), sink_(sink) {}
  std::string Run();

 private:
  bool NextLine(std::string_view& line) {
    if (!lines_.Next(line)) return false;
    ++number_;
    return true;
  }
  std::string Fail(const std::string& why) const {
    // A failed read looks like the end of the text to the parser, so the source's own error goes
    // before the complaint about a font cut short.
    const std::string read = lines_.Error();
    if (!read.empty()) return read;
    return "line " + std::to_string(number_) + ": " + why;
  }
  std::optional<std::string> Glyph(std::string_view startLine, BdfGlyph& g);

  LineSource& lines_;
  long number_ = 0;
  BdfHeader& font_;
  const BdfGlyphSink& sink_;
};

// From STARTCHAR to ENDCHAR; the error when the glyph breaks the form.
std::optional<std::string> Parser::Glyph(std::string_view startLine, BdfGlyph& g) {
  const Words start(startLine);
  g.name = start.size() > 1 ? std::string(start[1]) : std::string();
  g.box = font_.box;
  // Stands when the glyph has no DWIDTH. The fields are all set anew because `g` still holds the
  // glyph before, or what the sink left of it.
  g.advance = font_.box.width;
  g.encoding = g.other = -1;
  g.rows.clear();
  g.unicode.reset();
  bool boxSeen = false, bitmapSeen = false;
  std::string_view line;
  while (NextLine(line)) {
    const Words words(line);
    if (words.empty()) continue;
    const std::string_view key = words[0];
    long v[2];
    if (key == "ENCODING") {
      if (!Numbers(words, 1, v)) return "a bad ENCODING";
      g.encoding = v[0] >= 0 ? v[0] : -1;
      // "ENCODING 65" gives encoding 65. "ENCODING -1 200" gives encoding -1 and other 200, and a
      // plain -1 leaves both at -1.
      if (v[0] == -1 && words.size() > 2 && Number(words[2], v[1]) && v[1] >= 0) g.other = v[1];
    } else if (key == "COMMENT") {
      // Other comments leave the mapping alone; a second Unicode comment replaces the first.
      if (auto unicode = UnicodeComment(line)) g.unicode = std::move(unicode);
    } else if (key == "DWIDTH") {
      if (!Numbers(words, 1, v) || v[0] < -kMaxSide || v[0] > kMaxSide) return "a bad DWIDTH";
      g.advance = static_cast<int>(v[0]);
    } else if (key == "BBX") {
      if (!BoxOf(words, g.box)) return "a bad BBX";
      boxSeen = true;
    } else if (key == "BITMAP") {
      if (!boxSeen) return "a BITMAP before BBX";
      // Rows are padded to whole bytes: a width of 8 takes 1 byte, 9 takes 2, and 0 takes none.
      const std::size_t rowBytes = (static_cast<std::size_t>(g.box.width) + 7) / 8;
      g.rows.assign(rowBytes * static_cast<std::size_t>(g.box.height), 0);
      bitmapSeen = true;
      for (int y = 0; y < g.box.height; ++y) {
        // Reads into the same `line`, so `words` and `key` must not be used after this. Exactly as
        // many lines as the box is high are taken, and a blank one is an error here, not skipped.
        if (!NextLine(line)) return "the font ends inside a BITMAP";
        const Words row(line);
        if (row.size() != 1 || !HexRow(row[0], rowBytes, g.rows.data() + static_cast<std::size_t>(y) * rowBytes))
          return "a bad BITMAP row";
      }
    } else if (key == "ENDCHAR") {
      if (!boxSeen) return "a glyph without BBX";
      // The size is compared again because a BBX after the BITMAP may have changed the box: 16
      // bytes read for 8 by 16 do not fit a later 8 by 8.
      if (!bitmapSeen ||
          g.rows.size() != (static_cast<std::size_t>(g.box.width) + 7) / 8 * static_cast<std::size_t>(g.box.height))
        return "a glyph without BITMAP";
      return std::nullopt;
    } else if (key == "STARTCHAR" || key == "ENDFONT") {
      return "a glyph without ENDCHAR";
    }
  }
  return "the font ends inside a glyph";
}

std::string Parser::Run() {
  std::string_view line;
  bool more = NextLine(line);
  while (more && (Words(line).empty() || Words(line)[0] == "COMMENT")) more = NextLine(line);
  if (!more || Words(line)[0] != "STARTFONT") return Fail("not a BDF font");
  bool boxSeen = false, ascentSeen = false, descentSeen = false;
  std::size_t glyphs = 0;
  BdfGlyph g;  // one glyph's buffers, used again for the next
  while (NextLine(line)) {
    const Words words(line);
    if (words.empty()) continue;
    const std::string_view key = words[0];
    long v[1];
    if (key == "FONT") {
      // Takes the rest of the line and not the second word, since a font name may contain blanks.
      font_.name = std::string(line.substr(line.find("FONT") + 4));
      while (!font_.name.empty() && (font_.name.front() == ' ' || font_.name.front() == '\t')) font_.name.erase(0, 1);
    } else if (key == "FONTBOUNDINGBOX") {
      if (!BoxOf(words, font_.box)) return Fail("a bad FONTBOUNDINGBOX");
      boxSeen = true;
    } else if (key == "FONT_ASCENT" && Numbers(words, 1, v) && v[0] >= -kMaxSide && v[0] <= kMaxSide) {
      // A value that is malformed or out of range never gets here; the line is passed over and the
      // ascent comes from the box, as if it were absent.
      font_.ascent = static_cast<int>(v[0]);
      ascentSeen = true;
    } else if (key == "FONT_DESCENT" && Numbers(words, 1, v) && v[0] >= -kMaxSide && v[0] <= kMaxSide) {
      font_.descent = static_cast<int>(v[0]);
      descentSeen = true;
    } else if (key == "CHARSET_REGISTRY") {
      font_.registry = PropertyValue(line, key);
    } else if (key == "CHARSET_ENCODING") {
      font_.encoding = PropertyValue(line, key);
    } else if (key == "STARTCHAR") {
      // Glyph starts each advance from the font's box, so the box has to be known first.
      if (!boxSeen) return Fail("a glyph before FONTBOUNDINGBOX");
      if (++glyphs > kMaxGlyphs) return Fail("more glyphs than any font holds");
      if (glyphs == 1) {
        // The header is complete: what the glyphs are measured against.
        if (!ascentSeen) font_.ascent = font_.box.height + font_.box.y;
        // A box 16 high with y -4 gives ascent 12 and descent 4, which together make up the
        // height.
        if (!descentSeen) font_.descent = -font_.box.y;
        ascentSeen = descentSeen = true;
      }
      // Glyph reads on through ENDCHAR, so the next line taken here is the one after the glyph.
      if (const auto error = Glyph(line, g)) return Fail(*error);
      // The sink's error ends the reading and is returned as it is, without a line number.
      if (std::string error = sink_(font_, g); !error.empty()) return error;
    } else if (key == "ENDFONT") {
      if (!boxSeen) return Fail("no FONTBOUNDINGBOX");
      // Has an effect only in a font without glyphs; the first glyph has already settled both
      // values.
      if (!ascentSeen) font_.ascent = font_.box.height + font_.box.y;
      if (!descentSeen) font_.descent = -font_.box.y;
      return {};
    }
  }
  return Fail("the font ends without ENDFONT");
}

void AppendBox(std::string& out, std::string_view key, const BdfBox& b) {
  out += std::string(key) + " " + std::to_string(b.width) + " " + std::to_string(b.height) + " " +
         std::to_string(b.x) + " " + std::to_string(b.y) + "\n";
}

// Doubles each quote inside, the form that PropertyValue turns back into one.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void AppendCodePoint(std::string& out, char32_t c) {
  char text[16];
  // At least four digits, more when needed: U+0041, U+1F600.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  out += text;
}

// The counterpart of UnicodeComment: singles first, then sequences joined by '+', so reading the
// line back gives the same two lists in the same order.
std::string UnicodeCommentLine(const GlyphUnicode& unicode) {
  std::string out = "COMMENT Unicode";
  for (char32_t c : unicode.singles) {
    out += ' ';
    AppendCodePoint(out, c);
  }
  for (const std::u32string& sequence : unicode.sequences) {
    out += ' ';
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      if (i > 0) out += '+';
      AppendCodePoint(out, sequence[i]);
    }
  }
  return out + "\n";
}

// What follows the COMMENT and blank lines that some fonts put before STARTFONT.
std::string_view AfterLeadingComments(std::string_view bytes) {
  for (;;) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Words words(line);
    // A last line without a line end is returned too, whatever it holds, so the loop ends on empty
    // input and on nothing but comments.
    if (end == std::string_view::npos || !(words.empty() || words[0] == "COMMENT")) return bytes;
    bytes.remove_prefix(end + 1);
  }
}

}  // namespace

bool TextLines::Next(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(at_, end - at_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Steps over the line end, so a text that ends in one gives no extra empty line. A last line
  // without one is still returned.
  at_ = end + 1;
  return true;
}

std::string ReadBdf(LineSource& lines, BdfHeader& header, const BdfGlyphSink& sink) {
  return Parser(lines, header, sink).Run();
}

bool BdfHeader::Unicode() const {
  std::string r;
  // Folded to upper case first, so "iso10646" counts as well.
  for (char c : registry) r.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return r == "ISO10646";
}

bool LooksLikeBdf(std::string_view bytes) { return AfterLeadingComments(bytes).starts_with("STARTFONT"); }

BdfParse ParseBdf(std::string_view bytes) {
  BdfFont font;
  TextLines Lines(bytes);
  // The glyph is moved out and not copied; the parser sets every field again before it reads the
  // next one.
  std::string error = ReadBdf(Lines, font, [&font](const BdfHeader&, BdfGlyph& g) {
    font.glyphs.push_back(std::move(g));
    return std::string();
  });
  // Glyphs read before the error are dropped with the font, so a caller gets a whole font or none.
  if (!error.empty()) return {std::nullopt, std::move(error)};
  return {std::move(font), {}};
}

std::string EncodeBdf(const BdfFont& f) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "STARTFONT 2.1\nFONT " + f.name + "\n";
  out += "SIZE " + std::to_string(f.box.height) + " 75 75\n";  // points at 75 dpi: about the pixels
  AppendBox(out, "FONTBOUNDINGBOX", f.box);
  // The properties of a character-cell font that X11's tools and bdf2psf look for.
  const std::string size = std::to_string(f.box.height);
  // The count must match the property lines written below, from PIXEL_SIZE to CHARSET_ENCODING.
  out += "STARTPROPERTIES 10\n";
  out += "PIXEL_SIZE " + size + "\nPOINT_SIZE " + std::to_string(f.box.height * 10) +
         "\nRESOLUTION_X 75\nRESOLUTION_Y 75\nAVERAGE_WIDTH " + std::to_string(f.box.width * 10) + "\n";
  out += "FONT_ASCENT " + std::to_string(f.ascent) + "\nFONT_DESCENT " + std::to_string(f.descent) + "\n";
  out += "SPACING \"C\"\nCHARSET_REGISTRY " + Quoted(f.registry) + "\nCHARSET_ENCODING " + Quoted(f.encoding) + "\n";
  out += "ENDPROPERTIES\nCHARS " + std::to_string(f.glyphs.size()) + "\n";
  for (const BdfGlyph& g : f.glyphs) {
    out += "STARTCHAR " + g.name + "\nENCODING " + std::to_string(g.encoding);
    // Written only beside a negative encoding, the one case in which Glyph reads the second number
    // back.
    if (g.encoding < 0 && g.other >= 0) out += " " + std::to_string(g.other);
    out += "\n";
    if (g.unicode) out += UnicodeCommentLine(*g.unicode);
    // The advance in thousandths of the height: 8 pixels in a 16-pixel font give 500. A height of
    // 0 would divide by zero.
    out += "SWIDTH " + std::to_string(f.box.height > 0 ? g.advance * 1000 / f.box.height : 0) + " 0\n";
    out += "DWIDTH " + std::to_string(g.advance) + " 0\n";
    AppendBox(out, "BBX", g.box);
    out += "BITMAP\n";
    const std::size_t rowBytes = (static_cast<std::size_t>(g.box.width) + 7) / 8;
    for (std::size_t y = 0; y < static_cast<std::size_t>(g.box.height); ++y) {
      if (rowBytes == 0) out += "00";  // a row of no pixels still has its line, of padding
      for (std::size_t i = 0; i < rowBytes; ++i) {
        // Pre: `rows` holds rowBytes bytes for each row of the glyph's own box, top row first, as
        // Glyph fills it.
        const std::uint8_t b = g.rows[y * rowBytes + i];
        out += kHex[b >> 4];
        out += kHex[b & 15];
      }
      out += "\n";
    }
    out += "ENDCHAR\n";
  }
  return out + "ENDFONT\n";
}

}  // namespace q19::font
