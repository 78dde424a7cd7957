/*
 * Loads raw screen fonts into the converter's glyph slots and writes the slots back as raw fonts.
 * Reading turns each allowed cell into a glyph record with a character descriptor in front of its
 * rows; writing asks ScreenPixel for each dot, so glyphs that came from other formats fit as well.
 * The functions taking a name open the file and pass it on to those taking an open file. The
 * allowed codes filter both directions.
 */
#include "fontconv/screen_font.h"

#include "fontconv/glyph.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

// readFailed is set before opening, so a file that cannot be opened leaves it true;
// ReadScreenFontFrom clears it.
void ReadScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label) {
  cv.store.readFailed = true;
  auto file = InFile::open(name);
  if (!file) {
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  ReadScreenFontFrom(cv, name, *file, cell, label);
}

void ReadScreenFontFrom(Converter& cv, const std::string& name, InFile& file, ScreenCell cell,
                        std::string_view label) {
  Heading(cv, texts::kReading, name, label, texts::kCodesRead);
  cv.store.readFailed = false;
  cv.progress.start();
  FileDescriptor& fd = cv.store.file;
  // A raw font carries no file descriptor, so fields taken from an earlier file must not count as
  // present.
  fd.present.fill(false);
  fd.beforePresent = fd.behindPresent = false;

  const std::size_t h = cell.height;
  for (int code = 0; code < 256; ++code) {
    // Asking for the whole cell first keeps partial glyphs out: 4095 bytes at height 16 give codes
    // 0 to 254.
    if (!file.hasAtLeast(h)) {
      if (file.readError())
        cv.console.lineBreak();
      else
        FileMessage(cv, name, texts::kTooShort);
      return;
    }
    if (!cv.switches.allowed(code)) {
      // A code that is not allowed must still use up its bytes, or later cells would land on wrong
      // codes.
      if (SkipBytesOrFail(file, h) == IoStatus::FileAbort) return cv.console.lineBreak();
      continue;
    }
    auto record = cv.store.allocate(kCharacterDescriptorSize + h);
    if (!record) {
      Message(cv, texts::kOutOfMemory);
      return;
    }
    PutCharacterDescriptor(*record, {0, 0, static_cast<std::int16_t>(h), cell.width,
                                     static_cast<std::uint16_t>(h),
                                     static_cast<std::int16_t>(cell.width * 4)});
    if (ReadBytesOrFail(file, record->data() + kCharacterDescriptorSize, h) == IoStatus::FileAbort)
      return cv.console.lineBreak();
    // The slot changes after its cell is read completely, so a failure leaves the old glyph there.
    cv.store.slots[static_cast<std::size_t>(code)] = std::move(*record);
    cv.progress.add(code);
  }
  if (file.hasAtLeast(1))
    FileMessage(cv, name, texts::kTooLong);
  else
    cv.console.lineBreak();
}

std::uint8_t ScreenPixel(const Converter& cv, ScreenCell cell, int code, int x, int y) {
  if (code < 0 || code > 255 || !cv.switches.allowed(code)) return 0;
  const auto& slot = cv.store.slots[static_cast<std::size_t>(code)];
  // Negative coordinates must be refused before the casts below, which would turn them into huge
  // values.
  if (!slot || x < 0 || y < 0 || x >= cell.width || y >= cell.height) return 0;
  return GlyphPixel(*slot, static_cast<std::size_t>(x), static_cast<std::size_t>(y)) ? 0xFF : 0;
}

void WriteScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label) {
  // Asking comes before creating, so a refused target keeps its contents.
  if (!ConfirmOverwrite(cv, name)) return;
  auto file = OutFile::create(name);
  if (!file) {
    FileMessage(cv, name, texts::kCannotWrite);
    return;
  }
  WriteScreenFontTo(cv, name, *file, cell, label);
}

namespace {

// The console marks of the screen font writer: 000, a dot for every fifth code, 255.
void RangeMark(Console& console, int code) {
  // Code 0 prints two dots here and a third below as a multiple of five.
  if (code == 0) {
    console.code3(code);
    console.text("..");
  }
  if (code == 255)
    console.code3(code);
  else if (code % 5 == 0)
    console.put('.');
}

}  // namespace

void WriteScreenFontTo(Converter& cv, const std::string& name, OutFile& file, ScreenCell cell,
                       std::string_view label) {
  Heading(cv, texts::kWriting, name, label, texts::kCodesWritten);
  cv.console.lineBreak();
  std::vector<std::uint8_t> rows(cell.height);
  for (int code = 0; code < 256; ++code) {
    for (int y = 0; y < cell.height; ++y) {
      std::uint8_t row = 0;
      for (int x = 0; x < 8; ++x)
        if (ScreenPixel(cv, cell, code, x, y) == 0xFF) row |= static_cast<std::uint8_t>(0x80 >> x);
      rows[static_cast<std::size_t>(y)] = row;
    }
    // The mark follows a successful write, so the marks stop where the output did.
    if (WriteBytesOrFail(file, rows.data(), rows.size()) == IoStatus::FileAbort) {
      Message(cv, texts::kWriteUnfinished);
      return;
    }
    RangeMark(cv.console, code);
  }
  cv.console.lineBreak();
  // Closing can still fail after the 255 mark.
  if (file.close() == IoStatus::FileAbort) Message(cv, texts::kWriteUnfinished);
}

}  // namespace q19::fontconv
