// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/screen_font.h"

#include "fontconv/console_report.h"
#include "fontconv/glyph.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

// Moves glyphs between the 256 slots of a FontStore and a headerless font, where a character's
// code is given only by the position of its cell. ReadScreen and WriteScreen do the work on open
// files and return reports; the functions that take a Converter open the file, pass on the allowed
// codes and print the report. Both directions go through all 256 cells, allowed or not, because
// one cell left out would shift each code after it.
ReadReport ReadScreen(FontStore& store, const CodeSet& allowed, InFile& file, ScreenCell cell) {
  ReadReport report;
  report.format = FontFormat::Screen;
  // There is no header that could fail, so the read counts as got through from the start; even a
  // file that is too short keeps its whole cells.
  store.readFailed = report.failed = false;
  FileDescriptor& fd = store.file;
  fd.present.fill(false);
  fd.beforePresent = fd.behindPresent = false;

  const std::size_t h = cell.height;
  for (int code = 0; code < 256; ++code) {
    // The whole cell is asked for in advance, so a cell cut short by the end of the file never
    // reaches the store.
    if (!file.HasAtLeast(h)) {
      // A read the system failed ends the list without a word, as a file that ends cleanly.
      if (!file.ReadError()) report.outcome = ReadOutcome::TooShort;
      return report;
    }
    if (!Allows(allowed, code)) {
      // The bytes of a code that is not allowed still have to be consumed, or the next code would
      // get this cell.
      if (SkipBytesOrFail(file, h) == IoStatus::FileAbort) return report;
      continue;
    }
    auto record = store.Allocate(kCharacterDescriptorSize + h);
    if (!record) {
      report.outcome = ReadOutcome::OutOfMemory;
      return report;
    }
    // Builds the descriptor the file lacks: the cell's width and height, and an advance of width *
    // 4, which is 32 for 8 pixels.
    PutCharacterDescriptor(*record, {0, 0, static_cast<std::int16_t>(h), cell.width,
                                     static_cast<std::uint16_t>(h),
                                     static_cast<std::int16_t>(cell.width * 4)});
    if (ReadBytesOrFail(file, record->data() + kCharacterDescriptorSize, h) == IoStatus::FileAbort)
      return report;
    // The slot changes only after a complete read, so a failure leaves the glyph held before.
    store.slots[static_cast<std::size_t>(code)] = std::move(*record);
    report.events.push_back({CharacterEvent::Kind::Stored, code});
  }
  if (file.HasAtLeast(1)) report.outcome = ReadOutcome::TooLong;
  return report;
}

void ReadScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label) {
  // Set before opening, so a file that cannot be opened leaves it true; ReadScreen clears it.
  cv.store.readFailed = true;
  auto file = InFile::Open(name);
  if (!file) {
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  ReadScreenFontFrom(cv, name, *file, cell, label);
}

void ReadScreenFontFrom(Converter& cv, const std::string& name, InFile& file, ScreenCell cell,
                        std::string_view label) {
  PrintReadReport(cv, name, label, ReadScreen(cv.store, cv.switches.allowedCodes, file, cell));
}

std::uint8_t ScreenPixel(const FontStore& store, const CodeSet& allowed, ScreenCell cell, int code,
                         int x, int y) {
  if (!Allows(allowed, code)) return 0;
  const auto& slot = store.slots[static_cast<std::size_t>(code)];
  // The signed checks come before the casts below, where a negative x or y would turn into a huge
  // index.
  if (!slot || x < 0 || y < 0 || x >= cell.width || y >= cell.height) return 0;
  return GlyphPixel(*slot, static_cast<std::size_t>(x), static_cast<std::size_t>(y)) ? 0xFF : 0;
}

std::uint8_t ScreenPixel(const Converter& cv, ScreenCell cell, int code, int x, int y) {
  return ScreenPixel(cv.store, cv.switches.allowedCodes, cell, code, x, y);
}

bool LargerThanCell(const GlyphRecord& record, ScreenCell cell) {
  // A record shorter than its descriptor has no width or height to read.
  if (record.size() < kCharacterDescriptorSize) return false;
  const std::size_t width = GlyphU16(record, glyph::kWidth);
  // A glyph of width 0 has no pixels to lose, so its height does not count.
  return width > cell.width || (width > 0 && GlyphU16(record, glyph::kHeight) > cell.height);
}

void WriteScreenFont(Converter& cv, const std::string& name, ScreenCell cell, std::string_view label) {
  // The question comes before Create, so after a refusal the target has not been opened.
  if (!ConfirmOverwrite(cv, name)) return;
  auto file = OutFile::Create(name);
  if (!file) {
    FileMessage(cv, name, texts::kCannotWrite);
    return;
  }
  WriteScreenFontTo(cv, name, *file, cell, label);
}

WriteReport WriteScreen(const FontStore& store, const CodeSet& allowed, OutFile& file, ScreenCell cell) {
  WriteReport report;
  report.format = FontFormat::Screen;
  std::vector<std::uint8_t> rows(cell.height);
  for (int code = 0; code < 256; ++code) {
    for (int y = 0; y < cell.height; ++y) {
      std::uint8_t row = 0;
      // The leftmost pixel is the highest bit: x = 3 sets 0x80 >> 3 = 0x10. A missing glyph or a
      // code not allowed gives a row of 0.
      for (int x = 0; x < 8; ++x)
        if (ScreenPixel(store, allowed, cell, code, x, y) == 0xFF) row |= static_cast<std::uint8_t>(0x80 >> x);
      rows[static_cast<std::size_t>(y)] = row;
    }
    if (WriteBytesOrFail(file, rows.data(), rows.size()) == IoStatus::FileAbort) {
      report.outcome = WriteOutcome::Unfinished;
      return report;
    }
    // Counted only after the write, so a cell that failed appears neither here nor among the
    // codes.
    ++report.cells;
    const auto& slot = store.slots[static_cast<std::size_t>(code)];
    if (!slot || !Allows(allowed, code)) continue;
    report.codes.push_back(code);
    if (LargerThanCell(*slot, cell)) ++report.cut;
  }
  // Closing can bring up a late write failure; the cells and codes counted so far stay in the
  // report.
  if (file.Close() == IoStatus::FileAbort) report.outcome = WriteOutcome::Unfinished;
  return report;
}

void WriteScreenFontTo(Converter& cv, const std::string& name, OutFile& file, ScreenCell cell,
                       std::string_view label) {
  PrintWriteReport(cv, name, label, WriteScreen(cv.store, cv.switches.allowedCodes, file, cell));
}

}  // namespace q19::fontconv
