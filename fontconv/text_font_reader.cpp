/*
 * Reads the text form of a font into the converter's store and tells from a file's first line
 * whether it is in that form. Reading runs in two stages over one line counter: header lines fill
 * the file descriptor and the two byte strings until a line begins with a dash, and from there
 * blocks become glyph records in the slots. A block reads on until it meets the next dashed line
 * and hands that line back as the next header. A header fault ends the reading with readFailed
 * set, while a block fault costs only that character.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "fontconv/glyph.h"
#include "fontconv/text_font.h"
#include "fontconv/text_lines.h"
#include "fontconv/text_syntax.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

using text::SkipBlanks;
using text::StartsWithWord;

namespace {

// Serves only to recognise a text font by its first line. HeaderLine takes its keys from
// text::kDescriptorKeys, so a key added there has to be added here too, or files that start with
// it go unrecognised.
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

// A blank line gives false: among the rows it counts as an empty row and does not end the block,
// and in the header it ends as a syntax fault.
bool StartsCharacterSection(std::string_view line) {
  const std::size_t at = SkipBlanks(line, 0);
  return at < line.size() && line[at] == '-';
}

// --- Header section -------------------------------------------------------------------------

enum class HeaderResult { Ok, Syntax, Value, BeforeOverflow, BehindOverflow };

HeaderResult DescriptorLine(std::string_view line, std::size_t at, const text::DescriptorKey& key,
                            FileDescriptor& fd) {
  at = SkipBlanks(line, at + key.name.size());
  if (at >= line.size() || line[at] != '=') return HeaderResult::Syntax;
  at = SkipBlanks(line, at + 1);
  const auto value = text::ParseInteger(line, at);
  // ParseInteger moves at past the number, so anything but blanks after it, as in "8 x", is a
  // syntax fault.
  if (!value || SkipBlanks(line, at) != line.size()) return HeaderResult::Syntax;
  // The value is stored before its range is checked, so a Value fault leaves it in fd; run then
  // leaves readFailed set. A one-byte field keeps the low eight bits, so Thickness = -7 becomes
  // 0xF9.
  if (key.field) {
    const FieldInfo& f = Info(*key.field);
    if (f.wide)
      fd.descriptor.setU16(f.offset, static_cast<std::uint16_t>(*value));
    else
      fd.descriptor.bytes[f.offset] = static_cast<std::uint8_t>(*value);
    fd.present[static_cast<std::size_t>(*key.field)] = true;
  }
  return *value < key.min || *value > key.max ? HeaderResult::Value : HeaderResult::Ok;
}

// A token of a BEFORE or BEHIND line as its byte: a single character, a decimal number
// modulo 256, or a control name.
std::optional<std::uint8_t> TokenByte(std::string_view token) {
  // This test comes before the one for numbers, so a lone 5 gives the character code 53 while 05
  // gives the number 5.
  if (token.size() == 1) return static_cast<std::uint8_t>(token[0]);
  if (token[0] >= '0' && token[0] <= '9') {
    unsigned value = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return std::nullopt;
      // Reducing at each step keeps value below 256, so a long run of digits cannot overflow: 300
      // goes 3, 30, 300 % 256 = 44.
      value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
    }
    return static_cast<std::uint8_t>(value);
  }
  // The position of a name in the table is its byte value, so the order of the table matters: ESC
  // has to stand at 27.
  for (std::size_t i = 0; i < text::kControlNames.size(); ++i)
    if (text::EqualsWord(token, text::kControlNames[i])) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

HeaderResult StringLine(std::string_view line, std::size_t at, bool before, FileDescriptor& fd) {
  // Bytes are appended, so several BEFORE lines build one string in file order. The present flag
  // is set even when no token follows, which tells an empty string from one that was not given.
  ByteString& s = before ? fd.before : fd.behind;
  (before ? fd.beforePresent : fd.behindPresent) = true;
  // BEFORE and BEHIND have the same length, so one size serves both words.
  at += text::kBefore.size();
  if (at < line.size() && line[at] != ' ') return HeaderResult::Syntax;
  for (;;) {
    at = SkipBlanks(line, at);
    if (at >= line.size()) return HeaderResult::Ok;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    const auto byte = TokenByte(line.substr(at, end - at));
    if (!byte) return HeaderResult::Syntax;
    // Checked only when a further byte is waiting, so exactly kMaxByteString bytes are still
    // accepted.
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

void HeaderMessage(Converter& cv, const std::string& name, HeaderResult result, long lineNumber) {
  std::string_view text = texts::kBadSyntax;
  if (result == HeaderResult::Value) text = texts::kBadValue;
  if (result == HeaderResult::BeforeOverflow) text = texts::kBeforeOverflow;
  if (result == HeaderResult::BehindOverflow) text = texts::kBehindOverflow;
  cv.console.lineBreak();
  cv.console.typed(name);
  cv.console.text(text);
  cv.console.number(lineNumber);
  cv.console.bell();
  cv.console.lineBreak();
}

// --- Character section ----------------------------------------------------------------------

struct BlockHeader {
  // Empty means that the key was absent, and block then supplies the default.
  std::optional<std::int16_t> ascii, leftOffset, topOffset, orientation;
  std::optional<std::int16_t> deltaX;  // in quarter dots
};

// Parses a block header line; on a fault prints its message and returns false.
bool ParseBlockHeader(Converter& cv, const TextLine& line, long lineNumber, BlockHeader& h) {
  const std::string_view text = line.text;
  std::size_t at = SkipDashesAndBlanks(text, 0);
  const auto syntaxError = [&] {
    cv.console.lineBreak();
    cv.console.text(texts::kBlockSyntax);
    cv.console.number(lineNumber);
    cv.console.text(texts::kCharacterSkipped);
    cv.console.bell();
    return false;
  };
  const auto valueError = [&](std::string_view key) {
    cv.console.lineBreak();
    cv.console.text(texts::kBlockValue);
    cv.console.typed(key);
    cv.console.text(texts::kInLine);
    cv.console.number(lineNumber);
    cv.console.text(texts::kCharacterSkipped);
    cv.console.bell();
    return false;
  };
  if (line.tooLong) return syntaxError();
  // A header of dashes alone does not enter the loop and leaves all values empty. In "ASCII=65x"
  // the x is taken as the start of another key and fails, and so do dashes after the last value.
  while (at < text.size()) {
    std::size_t k = 0;
    while (k < text::kBlockKeys.size() && !StartsWithWord(text, at, text::kBlockKeys[k])) ++k;
    if (k == text::kBlockKeys.size()) return syntaxError();
    // The index doubles as the enum value, so kBlockKeys has to list its names in the order of
    // BlockKey.
    const auto key = static_cast<text::BlockKey>(k);
    at = SkipBlanks(text, at + text::kBlockKeys[k].size());
    if (at >= text.size() || text[at] != '=') return syntaxError();
    at = SkipBlanks(text, at + 1);
    if (key == text::BlockKey::DeltaX) {
      const auto q = text::ParseQuarterDots(text, at);
      if (!q) return syntaxError();
      if (!q->valid) return valueError(text::kBlockKeys[k]);
      h.deltaX = q->value;
    } else {
      const auto value = text::ParseInteger(text, at);
      if (!value) return syntaxError();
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
  return true;
}

void BlockMessage(Converter& cv, std::string_view text, long lineNumber, int code) {
  cv.console.lineBreak();
  cv.console.text(text);
  cv.console.number(lineNumber);
  cv.console.text(texts::kSymbol);
  cv.console.number(code);
  cv.console.text(texts::kSkipped);
  cv.console.bell();
  cv.progress.breakLine();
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
  // The first row fixes the width. If that row was cut for its length, it matches the width just
  // taken from it, so only the tooLong test can refuse it.
  if (r.rows == 0) r.width = line.text.size();
  if (line.tooLong || line.text.size() != r.width) return Row::Distorted;
  for (char c : line.text)
    if (c != '.' && c != '*') return Row::Distorted;
  const std::size_t rowBytes = RowBytes(r.width);
  if (r.bytes + rowBytes > text::kMaxRaster) return Row::Overflow;
  std::uint8_t* row = r.buffer.data() + kCharacterDescriptorSize + r.bytes;
  // The leftmost pixel is the top bit, so "*..*" gives 0x90. Dots write nothing, so the row relies
  // on the buffer holding zeros.
  for (std::size_t x = 0; x < r.width; ++x)
    if (line.text[x] == '*') row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  r.bytes += rowBytes;
  ++r.rows;
  return Row::Ok;
}

class TextReader {
 public:
  TextReader(Converter& cv, const std::string& name, InFile& file) : cv_(cv), name_(name), file_(file) {}
  void run();

 private:
  std::optional<TextLine> nextLine() {
    auto line = ReadTextLine(file_);
    if (line) ++lineNumber_;
    return line;
  }
  void characterSection(TextLine header);
  // One block from its header line; the line that ended its rows, empty at the end of file.
  // False when the reading stops (memory).
  bool block(const TextLine& header, std::optional<TextLine>& next);

  Converter& cv_;
  const std::string& name_;
  InFile& file_;
  long lineNumber_ = 0;
  // Starts at -1 so that a first block without ASCII becomes code 0.
  int previousCode_ = -1;
};

void TextReader::run() {
  // Only the file part of the store is reset; glyphs already in the slots stay until a block with
  // the same code replaces them.
  FileDescriptor& fd = cv_.store.file;
  fd = FileDescriptor{};
  fd.descriptor.setU16(kDescriptorSizeOffset, kFontDescriptorSize);
  while (auto line = nextLine()) {
    if (StartsCharacterSection(line->text)) return characterSection(std::move(*line));
    // Raised before each line so that the early return on a fault leaves it set. ReadTextFontFrom
    // raises it too, so a file without a single line ends as failed and prints no heading.
    cv_.store.readFailed = true;
    const HeaderResult result = HeaderLine(*line, fd);
    if (result != HeaderResult::Ok) return HeaderMessage(cv_, name_, result, lineNumber_);
    cv_.store.readFailed = false;
  }
  if (!cv_.store.readFailed) {
    Heading(cv_, texts::kReading, name_, texts::kText, texts::kCodesRead);
    cv_.progress.breakLine();
  }
  cv_.console.lineBreak();
}

void TextReader::characterSection(TextLine header) {
  Heading(cv_, texts::kReading, name_, texts::kText, texts::kCodesRead);
  // From here on faults concern single characters, so the reading counts as successful even when
  // memory runs out later.
  cv_.store.readFailed = false;
  cv_.progress.start();
  std::optional<TextLine> next = std::move(header);
  while (next) {
    // Moved out first, since block writes the following header into next while it still holds a
    // reference to this one.
    const TextLine current = std::move(*next);
    if (!block(current, next)) return;
  }
  cv_.console.lineBreak();
}

bool TextReader::block(const TextLine& header, std::optional<TextLine>& next) {
  BlockHeader h;
  bool skipped = !ParseBlockHeader(cv_, header, lineNumber_, h);
  if (skipped) cv_.progress.breakLine();
  int code = 0;
  if (!skipped) {
    // A faulty header leaves previousCode_ alone, while a code that the switches refuse still
    // advances it. Nothing here stops the count at 255, so allowed has to refuse higher codes
    // before they index the slots.
    code = h.ascii ? *h.ascii : previousCode_ + 1;
    previousCode_ = code;
    skipped = !cv_.switches.allowed(code);
  }
  Raster raster;
  if (!skipped) {
    // The number of rows is not known yet, so the working buffer has room for the largest raster;
    // the record kept in the slot is allocated later at its exact size.
    auto buffer = cv_.store.allocate(kCharacterDescriptorSize + text::kMaxRaster);
    if (!buffer) {
      Message(cv_, texts::kOutOfMemory);
      return false;
    }
    raster.buffer = std::move(*buffer);
  }
  // Runs to the end of the block even when the character is skipped, so that next holds the
  // following header, or is empty at the end of the file.
  for (next = nextLine(); next && !StartsCharacterSection(next->text); next = nextLine()) {
    if (skipped) continue;
    const Row row = AddRow(raster, *next);
    if (row == Row::Ok) continue;
    BlockMessage(cv_, row == Row::Distorted ? texts::kDistortedRow : texts::kRasterOverflow, lineNumber_, code);
    skipped = true;
  }
  if (skipped) return true;

  auto record = cv_.store.allocate(kCharacterDescriptorSize + raster.bytes);
  if (!record) {
    Message(cv_, texts::kOutOfMemory);
    return false;
  }
  std::copy_n(raster.buffer.begin() + kCharacterDescriptorSize, raster.bytes,
              record->begin() + kCharacterDescriptorSize);
  const auto rows = static_cast<std::int16_t>(raster.rows);
  const auto width = static_cast<std::uint16_t>(raster.width);
  // TopOffset defaults to the number of rows and DeltaX to the width in quarter dots, so a 3 by 3
  // glyph gets 3 and 12. With width 0 the height is stored as 0, yet the default TopOffset still
  // counts the blank rows.
  PutCharacterDescriptor(*record, {static_cast<std::uint8_t>(h.orientation.value_or(0)),
                                   h.leftOffset.value_or(0), h.topOffset.value_or(rows), width,
                                   static_cast<std::uint16_t>(width == 0 ? 0 : raster.rows),
                                   h.deltaX.value_or(static_cast<std::int16_t>(width * 4))});
  cv_.store.slots[static_cast<std::size_t>(code)] = std::move(*record);
  cv_.progress.add(code);
  return true;
}

}  // namespace

bool LooksLikeTextFont(InFile& file) {
  // Stop bounds the look at the file: an endless file without a line end would otherwise hold the
  // reader forever.
  const auto line = ReadTextLine(file, LongLine::Stop);
  if (!line) return false;
  const std::string_view text = line->text;
  std::size_t at = SkipBlanks(text, 0);
  if (at >= text.size() || text[at] != '-') return StartsWithAny(text, at, kHeaderKeyList);
  while (at < text.size() && text[at] == '-') ++at;
  // Only one run of dashes is passed here, unlike in SkipDashesAndBlanks, so "-  - DeltaX=1" is
  // not recognised although ParseBlockHeader would take it.
  at = SkipBlanks(text, at);
  return at == text.size() || StartsWithAny(text, at, text::kBlockKeys);
}

bool IsTextFontFile(const std::string& name) {
  auto file = InFile::open(name);
  return file && LooksLikeTextFont(*file);
}

void ReadTextFont(Converter& cv, const std::string& name) {
  // Set before the file is opened, so that a missing file also counts as a failed read.
  cv.store.readFailed = true;
  auto file = InFile::open(name);
  if (!file) {
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  ReadTextFontFrom(cv, name, *file);
}

void ReadTextFontFrom(Converter& cv, const std::string& name, InFile& file) {
  cv.store.readFailed = true;
  TextReader(cv, name, file).run();
}

}  // namespace q19::fontconv
