// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/screen_font.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "fontconv/glyph.h"
#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

using charset::operator""_cp;
using testing::CodeRange;

// Checks reading and writing of raw screen fonts, where the cells of codes 0 to 255 follow one
// another with no header, so a code's offset is its number times the cell height. The tests drive
// a Session, mostly with generated bytes through in-memory files, then compare console text, glyph
// slots or written bytes. The console collects output across calls, so a test that reads before it
// writes notes the length first and compares only what was added.
constexpr ScreenCell kVgaCell{8, 16};
constexpr ScreenCell kEgaCell{8, 14};

// As 37 is odd, 256 consecutive bytes take 256 different values, and i / 256 shifts each further
// page by one: byte 0 is 0, byte 256 is 1. A glyph taken from the wrong offset therefore shows up.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + i / 256);
  return bytes;
}

// The converter is built from the console and the keys, so both must stay declared before it.
struct Session {
  Console console{ConsoleEncoding::Cp866};
  ScriptedKeys keys{""};
  Converter cv{kVga16, console, keys};

  void Read(const std::string& bytes, ScreenCell cell = kVgaCell, std::string_view label = kVga16.label) {
    InFile file = InFile::FromBytes(bytes);
    // Preset to true, so that a test can tell that the read itself cleared it.
    cv.store.readFailed = true;
    ReadScreenFontFrom(cv, "font.bin", file, cell, label);
  }
  std::string Write(ScreenCell cell = kVgaCell, std::optional<std::size_t> limit = std::nullopt) {
    OutFile file = OutFile::InMemory(limit);
    WriteScreenFontTo(cv, "out.bin", file, cell, kVga16.label);
    return file.Memory();
  }
  // ASSERT_TRUE returns from the function on failure, which is why this helper must be void.
  void Block(std::string_view text) { ASSERT_TRUE(ParseSwitchBlock(text, cv.switches).ok); }
};

const std::string kReadHeading = charset::Utf8ToCp866("\nЧтение FONT.BIN (VGA 8*16) -- Введены символы :");
const std::string kTooShort = charset::Utf8ToCp866("\nFONT.BIN : файл слишком короток -- чтение прекращено\a\n");
const std::string kTooLong = charset::Utf8ToCp866("\nFONT.BIN : файл слишком длинен -- чтение прекращено\a\n");

TEST(ReadScreenFont, FileSizesAroundTheFont) {
  struct Case {
    std::size_t size;
    int lastCode;
    std::string end;
  };
  // With 16 bytes a glyph, 4096 bytes fill codes 0 to 255. At 4095 the last glyph lacks a byte and
  // is not stored, so the list ends at 254; at 4097 all glyphs stay and the surplus byte is
  // reported. An empty file gives the range 0 to -1, which prints no code.
  const Case cases[] = {{4096, 255, "\n"}, {4095, 254, kTooShort}, {4097, 255, kTooLong},
                        {0, -1, kTooShort}, {16, 0, kTooShort}};
  for (const auto& c : cases) {
    Session run;
    run.Read(Pattern(c.size));
    EXPECT_EQ(run.console.Collected(), kReadHeading + CodeRange(0, c.lastCode) + c.end) << c.size;
    EXPECT_FALSE(run.cv.store.readFailed);
    for (int code = 0; code < 256; ++code)
      EXPECT_EQ(run.cv.store.slots[static_cast<std::size_t>(code)].has_value(), code <= c.lastCode);
  }
}

TEST(ReadScreenFont, GlyphsAreEightWideCellsWithTheirRows) {
  Session run;
  const std::string bytes = Pattern(4096);
  run.Read(bytes);
  const GlyphRecord& a = *run.cv.store.slots[65];
  ASSERT_EQ(a.size(), 32u);
  const GlyphRecord expected = [&] {
    GlyphRecord r(32, 0);
    // The last value is the advance in quarter dots: 8 dots * 4 = 32.
    PutCharacterDescriptor(r, {0, 0, 16, 8, 16, 32});
    for (std::size_t i = 0; i < 16; ++i) r[16 + i] = static_cast<std::uint8_t>(bytes[65 * 16 + i]);
    return r;
  }();
  EXPECT_EQ(a, expected);
}

TEST(ReadScreenFont, AVgaFontReadByTheEgaBuildIsTooLong) {
  Session run;
  // 256 cells of 14 rows need 3584 bytes, which leaves 512 of the 4096 unread.
  run.Read(Pattern(4096), kEgaCell, kEga.label);
  EXPECT_EQ(run.console.Collected(), std::string("\nЧтение FONT.BIN (EGA) -- Введены символы :"_cp) +
                                         CodeRange(0, 255) + kTooLong);
  // A 16-byte descriptor and 14 rows of one byte; row 0 of code 1 comes from file byte 14.
  EXPECT_EQ(run.cv.store.slots[1]->size(), 30u);
  EXPECT_EQ(static_cast<char>((*run.cv.store.slots[1])[16]), Pattern(4096)[14]);
}

TEST(ReadScreenFont, OnlyAllowedCodesAreTouched) {
  Session run;
  // Fills the slots with a known byte first, so that a slot left alone by the second read can be
  // told from one it rewrote.
  run.Read(std::string(4096, '\x11'));
  run.Block("a65-90");
  run.Read(Pattern(4096));
  EXPECT_EQ(run.cv.store.slots[64]->at(16), 0x11);
  EXPECT_EQ(static_cast<char>(run.cv.store.slots[65]->at(16)), Pattern(4096)[65 * 16]);
  EXPECT_TRUE(run.console.Collected().ends_with(kReadHeading + CodeRange(65, 90) + "\n"));
}

TEST(ReadScreenFont, ClearsThePresenceFlagsOfTheFileDescriptor) {
  Session run;
  run.cv.store.file.present.fill(true);
  run.cv.store.file.beforePresent = run.cv.store.file.behindPresent = true;
  run.Read(Pattern(4096));
  for (bool p : run.cv.store.file.present) EXPECT_FALSE(p);
  EXPECT_FALSE(run.cv.store.file.beforePresent || run.cv.store.file.behindPresent);
}

TEST(ReadScreenFont, RunningOutOfMemoryKeepsTheGlyphsBefore) {
  Session run;
  // Room for three records of 32 bytes: codes 0 to 2 fit and the allocation for code 3 fails.
  run.cv.store.LimitMemory(32 * 3);
  run.Read(Pattern(4096));
  EXPECT_EQ(run.console.Collected(),
            kReadHeading + CodeRange(0, 2) + std::string("\nИсчерпана оперативная память\a\n"_cp));
  EXPECT_TRUE(run.cv.store.slots[2].has_value());
  EXPECT_FALSE(run.cv.store.slots[3].has_value());
  EXPECT_FALSE(run.cv.store.readFailed);
}

TEST(ReadScreenFont, AMissingFileIsNotFound) {
  Session run;
  ReadScreenFont(run.cv, "no/such.fnt", kVgaCell, kVga16.label);
  EXPECT_EQ(run.console.Collected(), std::string("\nNO/SUCH.FNT : файл не найден\a\n"_cp));
  EXPECT_TRUE(run.cv.store.readFailed);
}

const std::string kWriteHeading = charset::Utf8ToCp866("\nЗапись OUT.BIN (VGA 8*16) -- Выведены символы :\n");
const std::string kMarks = "000..." + std::string(50, '.') + "255\n";

TEST(WriteScreenFont, ReproducesTheFontReadAndPrintsTheRangeMarks) {
  Session run;
  const std::string bytes = Pattern(4096);
  run.Read(bytes);
  const std::size_t before = run.console.Collected().size();
  EXPECT_EQ(run.Write(), bytes);
  EXPECT_EQ(run.console.Collected().substr(before), kWriteHeading + kMarks);
  EXPECT_EQ(std::count(kMarks.begin(), kMarks.end(), '.'), 53);
}

TEST(WriteScreenFont, CodesOutsideTheRangeOrWithoutGlyphAreBlank) {
  Session run;
  const std::string bytes = Pattern(4096);
  run.Read(bytes);
  // Code 70 lies inside the range set below, so a missing glyph is tested apart from a code that
  // is not allowed.
  run.cv.store.slots[70].reset();
  run.Block("sa65-90");
  const std::string out = run.Write();
  // Blank cells are written as zeros rather than left out, so the codes after them keep their
  // offsets.
  ASSERT_EQ(out.size(), 4096u);
  for (int code = 0; code < 256; ++code) {
    const bool kept = code >= 65 && code <= 90 && code != 70;
    EXPECT_EQ(out.substr(static_cast<std::size_t>(code) * 16, 16),
              kept ? bytes.substr(static_cast<std::size_t>(code) * 16, 16) : std::string(16, '\0'))
        << code;
  }
}

TEST(WriteScreenFont, ALargeGlyphIsCutToTheCell) {
  Session run;
  // A row 20 dots wide takes 3 bytes, so the record has 16 + 90 bytes.
  GlyphRecord big(16 + 3 * 30, 0);
  PutCharacterDescriptor(big, {0, 0, 30, 20, 30, 80});
  for (std::size_t y = 0; y < 30; ++y) {
    // The top bit is ink in column 0 and the low bits hold the row number, at most 29, so a row
    // out of place is noticed.
    big[16 + y * 3] = static_cast<std::uint8_t>(0x80 | y);  // columns 0 to 7
    big[16 + y * 3 + 1] = 0xFF;                             // columns 8 to 15: cut off
  }
  run.cv.store.slots[1] = big;
  GlyphRecord narrow(16 + 4, 0);  // 3 wide, 4 high: the rest of the cell stays blank
  PutCharacterDescriptor(narrow, {0, 0, 4, 3, 4, 12});
  narrow[16] = narrow[17] = narrow[18] = narrow[19] = 0xFF;
  run.cv.store.slots[2] = narrow;

  const std::string out = run.Write();
  for (std::size_t y = 0; y < 16; ++y) {
    EXPECT_EQ(static_cast<std::uint8_t>(out[16 + y]), 0x80 | y) << y;
    // Three dots of width keep the top three bits of 0xFF, which is 0xE0; the unused bits of the
    // row must not reach the file.
    EXPECT_EQ(static_cast<std::uint8_t>(out[32 + y]), y < 4 ? 0xE0 : 0) << y;
  }
  EXPECT_EQ(ScreenPixel(run.cv, kVgaCell, 1, 0, 15), 0xFF);
  // The glyph has ink in column 8, but the cell ends at column 7; the next check does the same for
  // row 16.
  EXPECT_EQ(ScreenPixel(run.cv, kVgaCell, 1, 8, 0), 0);
  EXPECT_EQ(ScreenPixel(run.cv, kVgaCell, 1, 0, 16), 0);
}

TEST(WriteScreenFont, AFailedWriteIsReported) {
  Session run;
  run.Read(Pattern(4096));
  const std::size_t before = run.console.Collected().size();
  // 40 bytes hold two whole cells and half of the third, so the write fails early in the font.
  EXPECT_EQ(run.Write(kVgaCell, 40).size(), 40u);
  EXPECT_EQ(run.console.Collected().substr(before),
            kWriteHeading + "000..." + std::string("\nЗапись не закончена\a\n"_cp));
}

}  // namespace
}  // namespace q19::fontconv
