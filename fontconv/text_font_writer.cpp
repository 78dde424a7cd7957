// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fontconv/console_report.h"
#include "fontconv/glyph.h"
#include "fontconv/text_font.h"
#include "fontconv/text_syntax.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Two-byte fields are read as signed, so 40000 comes out as -25536. Of the one-byte fields
// Thickness alone is signed: 0xFE is -2 there, while 200 in Typeface stays 200.
int FieldValue(const FontDescriptor& d, Field f) {
  const FieldInfo& info = Info(f);
  if (info.wide) return d.S16(info.offset);
  if (f == Field::Thickness) return static_cast<std::int8_t>(d.bytes[info.offset]);
  return d.bytes[info.offset];
}

std::string DescriptorLines(const FontStore& store, const CodeSet& allowed) {
  // Start values beyond both ends, printed as they are when no stored glyph is allowed. The key
  // table admits 256 and -1, so such a file can be read back.
  int minCode = 256, maxCode = -1;
  for (int code = 0; code < 256; ++code) {
    if (!store.slots[static_cast<std::size_t>(code)] || !Allows(allowed, code)) continue;
    minCode = std::min(minCode, code);
    maxCode = std::max(maxCode, code);
  }
  std::string out;
  for (const text::DescriptorKey& key : text::kDescriptorKeys) {
    // A key without a field is MinASCII or else taken for MaxASCII; another key without a field
    // would need its own case here.
    const int value = key.field ? FieldValue(store.output.descriptor, *key.field)
                                : key.name == "MinASCII" ? minCode : maxCode;
    out += std::string(key.name) + " = " + std::to_string(value) + std::string(kLineEnd);
  }
  return out;
}

// The value must have at most three digits, or the unsigned subtraction wraps. The caller passes a
// byte, so 9 becomes "009".
std::string Digits3(int value) {
  std::string s = std::to_string(value);
  return std::string(3 - s.size(), '0') + s;
}

// Every escape sequence starts a line of its own; other lines end near column 76.
std::string StringLines(std::string_view key, const ByteString& bytes) {
  // The column where the next character goes, counted from 1: after "BEFORE " it is 8.
  const std::size_t start = key.size() + 2;
  std::string out = std::string(key) + " ";
  std::size_t column = start;
  const auto newLine = [&] {
    out += std::string(kLineEnd) + std::string(key) + " ";
    column = start;
  };
  for (const std::uint8_t b : bytes) {
    if (b == 27) {
      // An escape that opens the string, or follows a break, stays on the line already begun.
      if (column > start) newLine();
      out += "ESC ";
      column += 4;
      continue;
    }
    // Checked before a byte is written, so a line can run to 77 characters, and a break comes only
    // when another byte follows.
    if (column >= 76) newLine();
    // The blank is left out because it separates the bytes; it goes out as 032. Three digits also
    // keep byte 0, "000", apart from the character "0".
    if (b >= 33 && b <= 126) {
      out += static_cast<char>(b);
      out += ' ';
      column += 2;
    } else {
      out += Digits3(b) + " ";
      column += 4;
    }
  }
  return out + std::string(kLineEnd);
}

// Quarter dots as dots with two decimals, without the locale's say in the decimal point.
std::string Dots(std::int16_t quarters) {
  // Widened first, as 32768 does not fit in 16 bits.
  const int q = std::abs(static_cast<int>(quarters));
  static constexpr std::string_view kFraction[] = {".00", ".25", ".50", ".75"};
  // The sign is written apart because the whole part may be 0: -1 gives "-0.25".
  return (quarters < 0 ? "-" : "") + std::to_string(q / 4) + std::string(kFraction[q % 4]);
}

std::string Block(int code, const GlyphRecord& r) {
  std::string out = "---------- ASCII=" + std::to_string(code) +
                    ", DeltaX=" + Dots(GlyphS16(r, glyph::kDeltaX)) +
                    ", LeftOffset=" + std::to_string(GlyphS16(r, glyph::kLeftOffset)) +
                    ", TopOffset=" + std::to_string(GlyphS16(r, glyph::kTopOffset)) +
                    ", Orientation=" + std::to_string(r[glyph::kOrientation]) + std::string(kLineEnd);
  const std::size_t width = GlyphU16(r, glyph::kWidth);
  // A glyph of width 0 can still have a height, which would otherwise print as that many empty
  // lines.
  const std::size_t height = width == 0 ? 0 : GlyphU16(r, glyph::kHeight);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) out += GlyphPixel(r, x, y) ? '*' : '.';
    out += kLineEnd;
  }
  return out;
}

}  // namespace

// The question about overwriting comes before the file is created, so a refusal leaves an existing
// file untouched.
void WriteTextFont(Converter& cv, const std::string& name) {
  if (!ConfirmOverwrite(cv, name)) return;
  auto file = OutFile::Create(name);
  if (!file) {
    FileMessage(cv, name, texts::kCannotWrite);
    return;
  }
  WriteTextFontTo(cv, name, *file);
}

WriteReport WriteText(const FontStore& store, const CodeSet& allowed, OutFile& file) {
  WriteReport report;
  report.format = FontFormat::Text;
  const OutputDescriptor& out = store.output;
  // Descriptor and string lines go out in one write; if it fails, the loop below does not start.
  bool ok = WriteBytesOrFail(file, DescriptorLines(store, allowed) + StringLines(text::kBefore, out.before) +
                                       StringLines(text::kBehind, out.behind)) == IoStatus::Ok;
  for (int code = 0; ok && code < 256; ++code) {
    const auto& slot = store.slots[static_cast<std::size_t>(code)];
    if (!slot || !Allows(allowed, code)) continue;
    ok = WriteBytesOrFail(file, Block(code, *slot)) == IoStatus::Ok;
    // A code is reported once its block has been written, so the list stays true when a later
    // write fails.
    if (ok) report.codes.push_back(code);
  }
  // Closing can fail as well, and then the file counts as unfinished although all blocks were
  // written.
  if (ok) ok = file.Close() == IoStatus::Ok;
  if (!ok) report.outcome = WriteOutcome::Unfinished;
  return report;
}

void WriteTextFontTo(Converter& cv, const std::string& name, OutFile& file) {
  PrintWriteReport(cv, name, texts::kText, WriteText(cv.store, cv.switches.allowedCodes, file));
}

}  // namespace q19::fontconv
