// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <optional>
#include <string>

#include "fontconv/console_report.h"
#include "fontconv/glyph.h"
#include "fontconv/text_font.h"
#include "fontconv/text_lines.h"
#include "fontconv/text_syntax.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

using text::SkipBlanks;
using text::StartsWithWord;

namespace {

// Reads the text form of a font, and judges by a file's first line whether it is one.
// TextReader::Run passes lines to HeaderLine until one begins with a dash; then CharacterSection
// calls Block for one character after another. Block collects rows with AddRow up to the next dash
// line, which it hands back as the following header. Values go into the store's file descriptor
// and slots, while events and the outcome gather in the ReadReport. A bad header line ends the
// reading, but a bad block is only skipped.
constexpr std::string_view kHeaderKeyList[] = {
    "CellWidth", "CellHeight", "MinASCII", "MaxASCII", "FontType", "BaselinePos", "Orientation",
    "Spacing", "SymbolSet", "Pitch", "Height", "Style", "Thickness", "Typeface", "BEFORE", "BEHIND"};

bool StartsWithAny(std::string_view line, std::size_t at, std::span<const std::string_view> keys) {
  for (std::string_view key : keys)
    if (StartsWithWord(line, at, key)) return true;
  return false;
}

std::size_t SkipDashesAndBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '-')) ++at;
  return at;
}

// This test also ends the rows of a block, which works because a valid row holds only "." and "*".
bool StartsCharacterSection(std::string_view line) {
  const std::size_t at = SkipBlanks(line, 0);
  return at < line.size() && line[at] == '-';
}

// --- Header section -------------------------------------------------------------------------

enum class HeaderResult { Ok, Syntax, Value, BeforeOverflow, BehindOverflow };

// Stores the value before checking its range, so after a Value result the descriptor already holds
// it and the field counts as present.
HeaderResult DescriptorLine(std::string_view line, std::size_t at, const text::DescriptorKey& key,
                            FileDescriptor& fd) {
  at = SkipBlanks(line, at + key.name.size());
  if (at >= line.size() || line[at] != '=') return HeaderResult::Syntax;
  at = SkipBlanks(line, at + 1);
  const auto value = text::ParseInteger(line, at);
  // Only blanks may follow the number.
  if (!value || SkipBlanks(line, at) != line.size()) return HeaderResult::Syntax;
  // A key without a field is still parsed and checked, but nothing is stored for it.
  if (key.field) {
    const FieldInfo& f = Info(*key.field);
    if (f.wide)
      fd.descriptor.SetU16(f.offset, static_cast<std::uint16_t>(*value));
    else
      fd.descriptor.bytes[f.offset] = static_cast<std::uint8_t>(*value);
    fd.present[static_cast<std::size_t>(*key.field)] = true;
  }
  // Such a key accepts negative numbers whatever its minimum; in a wide field -1 is stored as
  // 65535.
  if (key.negativeAs16Bit && *value < 0) return HeaderResult::Ok;
  return *value < key.min || *value > key.max ? HeaderResult::Value : HeaderResult::Ok;
}

// A token of a BEFORE or BEHIND line as its byte: a single character, a decimal number
// modulo 256, or a control name.
std::optional<std::uint8_t> TokenByte(std::string_view token) {
  // Comes before the number test, so "7" is the character with byte 55, while "07" is the number
  // 7. The token must not be empty, which StringLine ensures.
  if (token.size() == 1) return static_cast<std::uint8_t>(token[0]);
  if (token[0] >= '0' && token[0] <= '9') {
    unsigned value = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return std::nullopt;
      // Reducing at each digit gives the same result as reducing at the end and cannot overflow:
      // 300 goes 3, 30, 44.
      value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
    }
    return static_cast<std::uint8_t>(value);
  }
  // A control name's index in the table is its byte value.
  for (std::size_t i = 0; i < text::kControlNames.size(); ++i)
    if (text::EqualsWord(token, text::kControlNames[i])) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// Bytes are appended, so several BEFORE lines build one string and share its length limit. The
// string counts as present even when the line has no tokens, and bytes before a faulty token stay.
HeaderResult StringLine(std::string_view line, std::size_t at, bool before, FileDescriptor& fd) {
  ByteString& s = before ? fd.before : fd.behind;
  (before ? fd.beforePresent : fd.behindPresent) = true;
  // One length serves both words, as BEFORE and BEHIND have six letters each.
  at += text::kBefore.size();
  if (at < line.size() && line[at] != ' ') return HeaderResult::Syntax;
  for (;;) {
    at = SkipBlanks(line, at);
    if (at >= line.size()) return HeaderResult::Ok;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    const auto byte = TokenByte(line.substr(at, end - at));
    if (!byte) return HeaderResult::Syntax;
    if (s.size() >= kMaxByteString)
      return before ? HeaderResult::BeforeOverflow : HeaderResult::BehindOverflow;
    s.push_back(*byte);
    at = end;
  }
}

HeaderResult HeaderLine(const TextLine& line, FileDescriptor& fd) {
  if (line.tooLong) return HeaderResult::Syntax;
  const std::string_view text = line.text;
  const std::size_t at = SkipBlanks(text, 0);
  for (const text::DescriptorKey& key : text::kDescriptorKeys)
    if (StartsWithWord(text, at, key.name)) return DescriptorLine(text, at, key, fd);
  if (StartsWithWord(text, at, text::kBefore)) return StringLine(text, at, true, fd);
  if (StartsWithWord(text, at, text::kBehind)) return StringLine(text, at, false, fd);
  return HeaderResult::Syntax;
}

// --- Character section ----------------------------------------------------------------------

struct BlockHeader {
  // Left empty when the header line does not give the value, so that Block can tell a missing
  // value from 0 and fill in a default.
  std::optional<std::int16_t> ascii, leftOffset, topOffset, orientation;
  std::optional<std::int16_t> deltaX;  // in quarter dots
};

// Parses a block header line; on a fault gives the event that reports it.
std::optional<CharacterEvent> ParseBlockHeader(const TextLine& line, long lineNumber, BlockHeader& h) {
  const std::string_view text = line.text;
  std::size_t at = SkipDashesAndBlanks(text, 0);
  const CharacterEvent syntaxError{CharacterEvent::Kind::BlockSyntax, 0, lineNumber};
  const auto valueError = [&](std::string_view key) {
    return CharacterEvent{CharacterEvent::Kind::BlockValue, 0, lineNumber, key};
  };
  if (line.tooLong) return syntaxError;
  while (at < text.size()) {
    std::size_t k = 0;
    while (k < text::kBlockKeys.size() && !StartsWithWord(text, at, text::kBlockKeys[k])) ++k;
    if (k == text::kBlockKeys.size()) return syntaxError;
    // The enum must keep the order of kBlockKeys, since the index found becomes the key.
    const auto key = static_cast<text::BlockKey>(k);
    at = SkipBlanks(text, at + text::kBlockKeys[k].size());
    if (at >= text.size() || text[at] != '=') return syntaxError;
    at = SkipBlanks(text, at + 1);
    if (key == text::BlockKey::DeltaX) {
      const auto q = text::ParseQuarterDots(text, at);
      // Text that cannot be read is a syntax fault; a number that is read but not valid is a value
      // fault naming the key.
      if (!q) return syntaxError;
      if (!q->valid) return valueError(text::kBlockKeys[k]);
      h.deltaX = q->value;
    } else {
      const auto value = text::ParseInteger(text, at);
      if (!value) return syntaxError;
      // Only these two keys have a range of their own here; the offsets take whatever ParseInteger
      // returns.
      if ((key == text::BlockKey::Ascii && (*value < 0 || *value > 255)) ||
          (key == text::BlockKey::Orientation && (*value < 0 || *value > 1)))
        return valueError(text::kBlockKeys[k]);
      (key == text::BlockKey::Ascii         ? h.ascii
       : key == text::BlockKey::LeftOffset  ? h.leftOffset
       : key == text::BlockKey::TopOffset   ? h.topOffset
                                            : h.orientation) = *value;
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
  }
  return std::nullopt;
}

// The raster of one block while its rows are read.
struct Raster {
  GlyphRecord buffer;  // 16 + kMaxRaster bytes
  std::size_t width = 0;
  std::size_t rows = 0;
  std::size_t bytes = 0;
};

enum class Row { Ok, Distorted, Overflow };

Row AddRow(Raster& r, const TextLine& line) {
  // The first row sets the width that the others must match.
  if (r.rows == 0) r.width = line.text.size();
  if (line.tooLong || line.text.size() != r.width) return Row::Distorted;
  for (char c : line.text)
    if (c != '.' && c != '*') return Row::Distorted;
  const std::size_t rowBytes = RowBytes(r.width);
  // Tested before any dot is written, so the raster never grows past kMaxRaster; filling it
  // exactly is allowed.
  if (r.bytes + rowBytes > text::kMaxRaster) return Row::Overflow;
  std::uint8_t* row = r.buffer.data() + kCharacterDescriptorSize + r.bytes;
  // The leftmost dot is the top bit: x = 9 sets 0x40 in the second byte of the row.
  for (std::size_t x = 0; x < r.width; ++x)
    if (line.text[x] == '*') row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  r.bytes += rowBytes;
  ++r.rows;
  return Row::Ok;
}

class TextReader {
 public:
  // Keeps references only, so the store, the codes and the file must outlive the reader.
  TextReader(FontStore& store, const CodeSet& allowed, InFile& file)
      : store_(store), allowed_(allowed), file_(file) {}
  ReadReport Run();

 private:
  // Counts only lines really read, so lineNumber_ is the number of the latest line and events can
  // use it directly.
  std::optional<TextLine> NextLine() {
    auto line = ReadTextLine(file_);
    if (line) ++lineNumber_;
    return line;
  }
  void CharacterSection(TextLine header);
  // One block from its header line; the line that ended its rows, empty at the end of file.
  // False when the reading stops (memory).
  bool Block(const TextLine& header, std::optional<TextLine>& next);
  void Add(CharacterEvent event) { report_.events.push_back(event); }

  FontStore& store_;
  const CodeSet& allowed_;
  InFile& file_;
  ReadReport report_;
  long lineNumber_ = 0;
  // Starts at -1 so that a first block without a code becomes code 0.
  int previousCode_ = -1;
};

ReadReport TextReader::Run() {
  report_.format = FontFormat::Text;
  FileDescriptor& fd = store_.file;
  // The old descriptor is dropped before the first line is read, so even an empty file clears it.
  fd = FileDescriptor{};
  fd.descriptor.SetU16(kDescriptorSizeOffset, kFontDescriptorSize);
  // Stands only if the loop below gets no line at all.
  report_.outcome = ReadOutcome::NoLines;
  while (auto line = NextLine()) {
    if (StartsCharacterSection(line->text)) {
      CharacterSection(std::move(*line));
      return report_;
    }
    // Holds while the line is being parsed, so the early return on a fault leaves the report
    // failed. A good line takes it back, and a file of header lines alone ends as Done.
    report_.failed = true;
    const HeaderResult result = HeaderLine(*line, fd);
    if (result != HeaderResult::Ok) {
      report_.outcome = result == HeaderResult::Value            ? ReadOutcome::HeaderValue
                        : result == HeaderResult::BeforeOverflow ? ReadOutcome::BeforeOverflow
                        : result == HeaderResult::BehindOverflow ? ReadOutcome::BehindOverflow
                                                                 : ReadOutcome::HeaderSyntax;
      report_.line = lineNumber_;
      return report_;
    }
    report_.failed = false;
    report_.outcome = ReadOutcome::Done;
  }
  return report_;
}

void TextReader::CharacterSection(TextLine header) {
  report_.failed = false;
  report_.outcome = ReadOutcome::Done;
  std::optional<TextLine> next = std::move(header);
  while (next) {
    // Moved out first, because Block refills next while it still holds the header by reference.
    const TextLine current = std::move(*next);
    // Running out of memory stops the reading but does not mark it as failed; glyphs stored so far
    // remain.
    if (!Block(current, next)) {
      report_.outcome = ReadOutcome::OutOfMemory;
      return;
    }
  }
}

bool TextReader::Block(const TextLine& header, std::optional<TextLine>& next) {
  BlockHeader h;
  // No row has been read yet, so lineNumber_ is still that of the header line.
  const auto fault = ParseBlockHeader(header, lineNumber_, h);
  if (fault) Add(*fault);
  bool skipped = fault.has_value();
  int code = 0;
  if (!skipped) {
    // A block without a code follows the one before, even if that one was not allowed or had bad
    // rows; a faulty header line does not move the count. After 255 this gives 256, so the slot
    // index below relies on Allows refusing it.
    code = h.ascii ? *h.ascii : previousCode_ + 1;
    previousCode_ = code;
    skipped = !Allows(allowed_, code);
  }
  Raster raster;
  if (!skipped) {
    // The number of rows is not known yet, so the working raster gets the largest size; the record
    // stored later has the exact one.
    auto buffer = store_.Allocate(kCharacterDescriptorSize + text::kMaxRaster);
    if (!buffer) return false;
    raster.buffer = std::move(*buffer);
  }
  for (next = NextLine(); next && !StartsCharacterSection(next->text); next = NextLine()) {
    // Rows of a skipped block are still read, to reach the next header line. After a first bad row
    // the rest pass here too, so a block reports at most one row fault.
    if (skipped) continue;
    const Row row = AddRow(raster, *next);
    if (row == Row::Ok) continue;
    Add({row == Row::Distorted ? CharacterEvent::Kind::DistortedRow : CharacterEvent::Kind::RasterOverflow,
         code, lineNumber_});
    skipped = true;
  }
  if (skipped) return true;

  auto record = store_.Allocate(kCharacterDescriptorSize + raster.bytes);
  if (!record) return false;
  std::copy_n(raster.buffer.begin() + kCharacterDescriptorSize, raster.bytes,
              record->begin() + kCharacterDescriptorSize);
  const auto rows = static_cast<std::int16_t>(raster.rows);
  const auto width = static_cast<std::uint16_t>(raster.width);
  // Missing values come from the raster: 8 by 16 dots give a top offset of 16 and an advance of 8
  // * 4 = 32 quarter dots. Rows of no width give a height of 0.
  PutCharacterDescriptor(*record, {static_cast<std::uint8_t>(h.orientation.value_or(0)),
                                   h.leftOffset.value_or(0), h.topOffset.value_or(rows), width,
                                   static_cast<std::uint16_t>(width == 0 ? 0 : raster.rows),
                                   h.deltaX.value_or(static_cast<std::int16_t>(width * 4))});
  // Replaced only once the record is complete, so a faulty block keeps the slot's earlier glyph,
  // and of two good blocks with the same code the later wins.
  store_.slots[static_cast<std::size_t>(code)] = std::move(*record);
  Add({CharacterEvent::Kind::Stored, code});
  return true;
}

}  // namespace

// Uses up the first line of the file, so reading the font afterwards needs a file at its start. A
// line of dashes alone is accepted, but text after the dashes must begin with a block key; without
// dashes the line must begin with a header key.
bool LooksLikeTextFont(InFile& file) {
  const auto line = ReadTextLine(file, LongLine::Stop);
  if (!line) return false;
  const std::string_view text = line->text;
  std::size_t at = SkipBlanks(text, 0);
  if (at >= text.size() || text[at] != '-') return StartsWithAny(text, at, kHeaderKeyList);
  while (at < text.size() && text[at] == '-') ++at;
  at = SkipBlanks(text, at);
  return at == text.size() || StartsWithAny(text, at, text::kBlockKeys);
}

// The file opened here serves the test alone; one that cannot be opened is simply not a text font.
bool IsTextFontFile(const std::string& name) {
  auto file = InFile::Open(name);
  return file && LooksLikeTextFont(*file);
}

void ReadTextFont(Converter& cv, const std::string& name) {
  // Set before opening, so a file that is not found counts as a failed read; otherwise ReadText
  // sets the final value.
  cv.store.readFailed = true;
  auto file = InFile::Open(name);
  if (!file) {
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  ReadTextFontFrom(cv, name, *file);
}

void ReadTextFontFrom(Converter& cv, const std::string& name, InFile& file) {
  PrintReadReport(cv, name, texts::kText, ReadText(cv.store, cv.switches.allowedCodes, file));
}

// Afterwards readFailed is true for a fault in the header section, but false once a character
// section has begun, whatever happens to its blocks.
ReadReport ReadText(FontStore& store, const CodeSet& allowed, InFile& file) {
  ReadReport report = TextReader(store, allowed, file).Run();
  store.readFailed = report.failed;
  return report;
}

}  // namespace q19::fontconv
