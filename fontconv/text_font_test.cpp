// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/text_font.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "fontconv/glyph.h"
#include "fontconv/test_support.h"
#include "fontconv/text_lines.h"

namespace q19::fontconv {
namespace {

using testing::CodeList;
using testing::CodeRange;

using testing::Cp;

// Lines joined with CR LF, as the writer ends them.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// One converter with its CP866 console and an empty key script. cv is built from console and keys,
// and members are initialised in declaration order, so those two must stay above it.
struct Session {
  Console console{ConsoleEncoding::Cp866};
  ScriptedKeys keys{""};
  Converter cv{kVga16, console, keys};

  // Feeds the bytes to the reader under the name Font.txt, which the fault messages repeat as
  // given while the heading shows it in capitals. A second call in the same session works on the
  // store the first one left.
  void Read(const std::string& bytes) {
    InFile file = InFile::FromBytes(bytes);
    ReadTextFontFrom(cv, "Font.txt", file);
  }
  // The text comes from store.output, not from store.file, so a test either fills output itself or
  // runs MergeDescriptor first.
  std::string Write() {
    OutFile file = OutFile::InMemory();
    WriteTextFontTo(cv, "out.txt", file);
    return file.Memory();
  }
  // ASSERT_TRUE needs a function returning void. It leaves this helper, not the calling test, when
  // the switches are refused.
  void Block(std::string_view text) { ASSERT_TRUE(ParseSwitchBlock(text, cv.switches).ok); }
  // The slot must be filled, as an empty one is dereferenced here unchecked. Where storing is
  // itself in question, test the slot first.
  const GlyphRecord& Glyph(int code) { return *cv.store.slots[static_cast<std::size_t>(code)]; }
};

// Ends without a line end because what follows, codes, faults or the final newline, brings its
// own. A fault in the header lines is reported without this heading.
const std::string kHeading = Cp("\nЧтение FONT.TXT (Text) -- Введены символы :");

// The raster follows the 16 descriptor bytes. As a string it can be compared with a literal such
// as "\x90\xF0".
std::string Bits(const GlyphRecord& r) { return std::string(r.begin() + 16, r.end()); }

CharacterDescriptor Descriptor(const GlyphRecord& r) {
  return {r[glyph::kOrientation], GlyphS16(r, glyph::kLeftOffset), GlyphS16(r, glyph::kTopOffset),
          GlyphU16(r, glyph::kWidth), GlyphU16(r, glyph::kHeight), GlyphS16(r, glyph::kDeltaX)};
}

// Besides the six variable fields this checks three bytes that are the same for all glyphs tested
// with it.
void ExpectDescriptor(const GlyphRecord& r, CharacterDescriptor d) {
  const CharacterDescriptor got = Descriptor(r);
  EXPECT_EQ(got.orientation, d.orientation);
  EXPECT_EQ(got.leftOffset, d.leftOffset);
  EXPECT_EQ(got.topOffset, d.topOffset);
  EXPECT_EQ(got.width, d.width);
  EXPECT_EQ(got.height, d.height);
  EXPECT_EQ(got.deltaX, d.deltaX);
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(r[2], 14);
  EXPECT_EQ(r[3], 1);
}

// A CR is dropped before LF or the end of the file and kept elsewhere, so "c\rd" stays whole while
// "last\r" loses its CR. 513 characters fit; with one more the text is cut and tooLong set.
TEST(ReadTextLine, EndsAtLfOrCrLfAndCutsLongLines) {
  // The over-long line is read over to its LF, so its remaining characters must not turn up as a
  // line before "last".
  InFile file = InFile::FromBytes("a\r\nb\nc\rd\r\n\n" + std::string(513, '*') + "\n" +
                                  std::string(514, '*') + "x\r\nlast\r");
  const std::pair<std::string, bool> expected[] = {
      {"a", false}, {"b", false}, {"c\rd", false}, {"", false},
      {std::string(513, '*'), false}, {std::string(513, '*'), true}, {"last", false}};
  for (const auto& [text, tooLong] : expected) {
    const auto line = ReadTextLine(file);
    ASSERT_TRUE(line.has_value()) << text;
    EXPECT_EQ(line->text, text);
    EXPECT_EQ(line->tooLong, tooLong) << text;
  }
  EXPECT_FALSE(ReadTextLine(file).has_value());
}

TEST(IsTextFontFile, LooksAtTheFirst514CharactersOnly) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP();
  EXPECT_FALSE(IsTextFontFile("/dev/zero"));  // endless, without a line end
  // 1013 characters without a line end: the cut text still begins with a known key, which is
  // enough to recognise the form.
  InFile file = InFile::FromBytes("CellWidth = 8" + std::string(1000, ' '));
  EXPECT_TRUE(LooksLikeTextFont(file));
}

TEST(IsTextFontFile, TheFirstLineTells) {
  // The recogniser is more lenient than the reader: "behindX" passes here, though a BEFORE or
  // BEHIND with a letter attached is a syntax fault when read. Dashes may stand alone or lead to a
  // block key, but "-- x" fails, as do an empty file and an empty first line.
  const std::pair<std::string, bool> cases[] = {
      {"CellWidth = 8\r\n", true},  {"  cellwidth=8", true},     {"BEFORE ESC\n", true},
      {"behindX\n", true},          {"Pitchfork\n", true},       {"----------\r\n", true},
      {"---- ascii=65\n", true},    {"  -  - DeltaX=1\n", false}, {"-\n", true},
      {"--- \n", true},             {"-- x\n", false},           {"", false},
      {"\nCellWidth = 8\n", false}, {"Hello\n", false},          {"\x1b)s26W", false},
  };
  for (const auto& [bytes, yes] : cases) {
    InFile file = InFile::FromBytes(bytes);
    EXPECT_EQ(LooksLikeTextFont(file), yes) << bytes;
  }
}

TEST(ReadTextFont, HeaderLinesAndTheirFaults) {
  enum Result { Ok, Syntax, Value };
  // Numbers are taken in 16 bits before their range is checked: 65537 becomes 1 and passes, 40000
  // becomes -25536 and falls below the minimum of 1. The 400 nines come out as -1, since 10 to the
  // 400th is a multiple of 65536.
  const std::pair<std::string, Result> cases[] = {
      {"CellWidth = 8", Ok},           {"  CELLWIDTH=+8  ", Ok},       {"CellWidth 8", Syntax},
      {"CellWidth = 0", Value},        {"CellWidth = 8 x", Syntax},    {"CellWidth = - 8", Syntax},
      {"CellWidth =", Syntax},         {"CellWidth = 65537", Ok},      {"CellWidth = 40000", Value},
      {"CellWidth = " + std::string(5000, '9'), Syntax},  // a line beyond 514 characters
      {"CellWidth = " + std::string(400, '9'), Value},    // 16-bit value of many digits
      {"Thickness = -7", Ok},          {"Thickness = -8", Value},      {"MinASCII = -1", Ok},
      {"MaxASCII = 257", Value},       {"FontType = 255", Ok},         {"FontType = 256", Value},
      {"FontTypeX = 1", Syntax},       {"", Syntax},                   {"   ", Syntax},
      {"Typeface = 300", Ok},          {"Style = 2", Value},           {"BEFORE", Ok},
      {"BEFORE ", Ok},                 {"BEFOREX", Syntax},            {"BEFORE 5x", Syntax},
      {"BEFORE FOO", Syntax},          {"BEHIND -5", Syntax},          {"Width = 3", Syntax},
      {"BEFORE" + std::string(128, ' ') + std::string(2, 'x'), Syntax},
      {"BEFORE " + std::string(505, ' ') + "1", Ok},  // 513 characters
      {"BEFORE " + std::string(506, ' ') + "1", Syntax},
  };
  for (const auto& [line, result] : cases) {
    Session s;
    s.Read(line + "\r\nPitch = 10\r\n");
    const char* const messages[] = {"", "неправильный синтаксис", "недопустимое значение"};
    // Without any glyph the list of codes is empty, so a good file leaves just the heading and a
    // newline.
    const std::string expected = result == Ok ? kHeading + "\n"
                                              : Cp("\nFont.txt : " + std::string(messages[result]) +
                                                   " в строке 1\a\n");
    // The line is shortened in the failure text because some cases run to thousands of characters.
    EXPECT_EQ(s.console.Collected(), expected) << line.substr(0, 40);
    EXPECT_EQ(s.cv.store.readFailed, result != Ok) << line.substr(0, 40);
  }
}

TEST(ReadTextFont, FaultsNameTheirLine) {
  Session s;
  s.Read(Lines({"CellWidth = 8", "BEHIND    ", "Pitch = 0"}));
  EXPECT_EQ(s.console.Collected(), Cp("\nFont.txt : недопустимое значение в строке 3\a\n"));
  std::string full = "BEHIND";
  for (int i = 0; i < 200; ++i) full += " 7";
  Session overflow;
  overflow.Read(Lines({full, full}));
  EXPECT_EQ(overflow.console.Collected(), Cp("\nFont.txt : переполнение буфера BEHIND в строке 2\a\n"));
  EXPECT_EQ(overflow.cv.store.file.behind.size(), 255u);
}

// A single character stands for itself, digits included, so "5" is 53 while "05" is the number 5.
// Longer numbers are cut to a byte, 300 to 44 and 256 to 0, and control names are taken in any
// case.
TEST(ReadTextFont, BeforeTokens) {
  Session s;
  s.Read(Lines({"BEFORE ESC E 038 l 1 O ESC ( 8 U", "BEFORE 5 05 300 esc sp Nul SOH 255 256"}));
  EXPECT_EQ(s.cv.store.file.before,
            (ByteString{27, 69, 38, 108, 49, 79, 27, 40, 56, 85, 53, 5, 44, 27, 32, 0, 1, 255, 0}));
  EXPECT_TRUE(s.cv.store.file.beforePresent);
  EXPECT_FALSE(s.cv.store.file.behindPresent);
}

TEST(ReadTextFont, AHeaderOnlyFileDeliversItsFields) {
  Session s;
  // The glyph is put in the slot by hand: 16 descriptor bytes and 16 rows of one byte. It must
  // survive reading a file that has header lines but no blocks.
  s.cv.store.slots[65] = GlyphRecord(16 + 16, 0);
  PutCharacterDescriptor(*s.cv.store.slots[65], {0, 0, 16, 8, 16, 32});
  s.Read(Lines({"CellHeight = 20"}));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n");
  ASSERT_FALSE(s.cv.store.readFailed);
  // CellHeight is the one field the file gives, so its 20 must win over the glyph's 16 rows, while
  // the other three values are derived from the glyph, such as CellWidth 8 from its width.
  MergeDescriptor(s.cv.store, false);
  const FontDescriptor& out = s.cv.store.output.descriptor;
  EXPECT_EQ(out.U16(Info(Field::CellHeight).offset), 20);
  EXPECT_EQ(out.U16(Info(Field::CellWidth).offset), 8);
  EXPECT_EQ(out.U16(Info(Field::BaselinePos).offset), 15);
  EXPECT_EQ(out.U16(Info(Field::Height).offset), 64);

  // Then a header line after a heading: after another list the next code starts a new line.
  s.Read(Lines({"Pitch = 3", "----------", "*"}));
  // The block names no code and none came before it in this file, so counting starts at 0 again.
  EXPECT_TRUE(s.console.Collected().ends_with(kHeading + "\n000\n"));
}

// Four blocks: all keys given, none given, a header without rows, and a blank first row. Keys are
// taken in any case, and blanks before the dashes and doubled commas do no harm.
TEST(ReadTextFont, BlocksTakeTheirValuesOrTheDefaults) {
  Session s;
  s.Read(Lines({"CellWidth = 8",
                "---------- ASCII=65, DeltaX=8.25, LeftOffset=-2, TopOffset=12, Orientation=1",
                "*..*",
                "****",
                "----------",
                ".*.",
                "*.*",
                "..*",
                " -- deltax = -0.25 ,, leftoffset=65535",
                "- ascii=200",
                ""}));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n065 066 067 200\n");
  // DeltaX is kept in quarter dots, 8.25 * 4 = 33. Width 4 and height 2 come from the rows.
  ExpectDescriptor(s.Glyph(65), {1, -2, 12, 4, 2, 33});
  // Rows are filled up to whole bytes from the left: "*..*" is 1001 0000, or 0x90.
  EXPECT_EQ(Bits(s.Glyph(65)), "\x90\xF0");
  // The defaults: the code after 65, no left offset, TopOffset equal to the 3 rows, and DeltaX
  // equal to the width in quarter dots, 3 * 4 = 12.
  ExpectDescriptor(s.Glyph(66), {0, 0, 3, 3, 3, 12});
  EXPECT_EQ(Bits(s.Glyph(66)), "\x40\xA0\x20");
  // 65535 for LeftOffset wraps to -1 in 16 bits.
  ExpectDescriptor(s.Glyph(67), {0, -1, 0, 0, 0, -1});  // no rows: width and height 0
  // The blank row still counts for the default TopOffset of 1, although the stored height is 0.
  ExpectDescriptor(s.Glyph(200), {0, 0, 1, 0, 0, 0});   // a blank first row: width 0
  EXPECT_EQ(s.Glyph(200).size(), 16u);
}

TEST(ReadTextFont, DistortedRowsSkipTheirCharacter) {
  Session s;
  s.Read(Lines({"---------- ASCII=65", "....", ".....", "....", "----------", " ...", "----------", "**",
                "", "----------", "..x.", "---------- ASCII=70", std::string(514, '.'),
                "---------- ASCII=71", "*"}));
  EXPECT_EQ(s.console.Collected(),
            kHeading + Cp("\nИскажение матрицы в строке 3. Символ 65 пропущен\a"
                          "\nИскажение матрицы в строке 6. Символ 66 пропущен\a"
                          "\nИскажение матрицы в строке 9. Символ 67 пропущен\a"
                          "\nИскажение матрицы в строке 11. Символ 68 пропущен\a"
                          "\nИскажение матрицы в строке 13. Символ 70 пропущен\a") +
                "\n071\n");
  for (int code : {65, 66, 67, 68, 70}) EXPECT_FALSE(s.cv.store.slots[static_cast<std::size_t>(code)]);
}

TEST(ReadTextFont, BlockHeaderFaultsSkipTheirCharacterAndKeepTheCodeCount) {
  Session s;
  s.Read(Lines({"---------- ASCII=65", "*", "---- ASCII 66", "*", "---- Foo=1", "*",
                "---- DeltaX=8.3", "*", "---- ASCII=300", "*", "---- Orientation=2", "*", "----",
                "*", "---- ASCII=65x", "*", "---- DeltaX=", "*", "---- ASCII=70 ----", "*"}));
  // A message interrupts the list of codes, so 066 starts on a new line.
  EXPECT_EQ(s.console.Collected(),
            kHeading + "\n065" +
                Cp("\nНеправильный синтаксис в строке 3. Символ пропущен\a"
                   "\nНеправильный синтаксис в строке 5. Символ пропущен\a"
                   "\nНедопустимое значение DeltaX в строке 7. Символ пропущен\a"
                   "\nНедопустимое значение ASCII в строке 9. Символ пропущен\a"
                   "\nНедопустимое значение Orientation в строке 11. Символ пропущен\a") +
                "\n066" +
                Cp("\nНеправильный синтаксис в строке 15. Символ пропущен\a"
                   "\nНеправильный синтаксис в строке 17. Символ пропущен\a"
                   "\nНеправильный синтаксис в строке 19. Символ пропущен\a") +
                "\n");
  EXPECT_TRUE(s.cv.store.slots[66]);  // the skipped blocks did not count
}

TEST(ReadTextFont, DeltaXMustBeWholeQuarterDots) {
  // 0 marks a refused text, which works because no accepted case comes to 0. The largest is
  // 8191.75 * 4 = 32767; 8192 would give 32768. The last case has more digits than 64 bits can
  // hold.
  const std::pair<std::string, int> cases[] = {
      {"8.25", 33}, {"8.5", 34}, {"8.", 32}, {".75", 3}, {"-0.25", -1}, {"8.2500", 33},
      {"8191.75", 32767}, {"-8191.75", -32767}, {"8.3", 0}, {"8.251", 0}, {"8192", 0},
      {"99999999999999999999", 0}};
  for (const auto& [text, quarters] : cases) {
    Session s;
    s.Read(Lines({"---- ASCII=65 DeltaX=" + text, "*"}));
    if (quarters != 0) {
      ASSERT_TRUE(s.cv.store.slots[65]) << text;
      EXPECT_EQ(GlyphS16(s.Glyph(65), glyph::kDeltaX), quarters) << text;
    } else {
      EXPECT_FALSE(s.cv.store.slots[65]) << text;
      EXPECT_NE(s.console.Collected().find(Cp("Недопустимое значение DeltaX")), std::string::npos) << text;
    }
  }
}

// Codes 63 and 64 lie outside a65-90 and are dropped without a message, yet they advance the
// count.
TEST(ReadTextFont, OnlyAllowedCodesAreStoredAndTheOthersStillCount) {
  Session s;
  s.Block("a65-90");
  std::initializer_list<std::string> lines = {"---- ASCII=63", "*", "----", "*", "----", "**", "----",
                                              "***", "---- ASCII=90", "*", "----", "*"};
  s.Read(Lines(lines));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n065 066 090\n");
  // The rows differ in width to show which block got which code: the three-dot row is the fourth
  // block, 63 + 3 = 66.
  EXPECT_EQ(GlyphU16(s.Glyph(66), glyph::kWidth), 3);
  EXPECT_FALSE(s.cv.store.slots[91]);
}

// The two blocks after 255 have no code left. They are dropped without a message, and the count
// does not wrap to 0, or 000 would appear in the list.
TEST(ReadTextFont, TheCodeAfter255IsSkipped) {
  Session s;
  s.Read(Lines({"---- ASCII=255", "*", "----", "*", "----", "*"}));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n255\n");
}

TEST(ReadTextFont, TheRasterHoldsAtMost16384Bytes) {
  std::string file = Lines({"---- ASCII=1"});
  for (int i = 0; i < 252; ++i) file += std::string(513, '*') + "\n";  // 252 x 65 = 16380 bytes
  file += Lines({"---- ASCII=2"});
  for (int i = 0; i < 253; ++i) file += std::string(513, '*') + "\n";
  Session s;
  s.Read(file);
  EXPECT_EQ(s.console.Collected(),
            kHeading + "\n001" + Cp("\nПереполнение буфера матрицы в строке 507. Символ 2 пропущен\a") + "\n");
  EXPECT_EQ(s.Glyph(1).size(), 16u + 16380u);
}

TEST(ReadTextFont, RunningOutOfMemoryKeepsWhatWasRead) {
  Session s;
  // Room for a record of the largest raster and one of 17 bytes, which is what a single "*" takes:
  // 16 descriptor bytes and one row byte. The second character then finds too little.
  s.cv.store.LimitMemory(16 + 16384 + 17);
  s.Read(Lines({"CellWidth = 8", "---- ASCII=65", "*", "----", "*"}));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n065" + Cp("\nИсчерпана оперативная память\a\n"));
  EXPECT_TRUE(s.cv.store.slots[65]);
  // Running out of memory ends the reading but does not fail it, unlike a fault in the header
  // lines.
  EXPECT_FALSE(s.cv.store.readFailed);
}

// Makes a glyph with a fixed pattern. Width and height come from the first two arguments and
// replace those in d, so callers leave them 0 there.
GlyphRecord Glyph(std::uint16_t width, std::uint16_t height, CharacterDescriptor d = {}) {
  GlyphRecord r(16 + RowBytes(width) * height);
  d.width = width;
  d.height = height;
  PutCharacterDescriptor(r, d);
  // Ink in every pixel of a pattern; the bits beyond the width stay clear, as the text form
  // keeps them.
  for (std::size_t i = 16; i < r.size(); ++i) {
    // The byte's place in its row, needed to know how many of its 8 bits are real pixels.
    const std::size_t column = (i - 16) % RowBytes(width);
    const std::size_t pixels = std::min<std::size_t>(8, width - column * 8);
    // The low byte of the shifted mask keeps the leftmost pixels: 3 pixels give 0xE0. For width 3
    // the first byte is 16 * 37 = 592, low byte 0x50, masked to 0x40, which is the row ".*."
    // expected below.
    r[i] = static_cast<std::uint8_t>(i * 37 & (0xFF00 >> pixels));
  }
  return r;
}

// Code 10 is filled but not allowed, so it is missing from the blocks, the list of codes and
// MinASCII. Code 66 has height 5 but width 0 and must print no rows.
TEST(WriteTextFont, DescriptorStringAndBlockLines) {
  Session s;
  FontDescriptor& d = s.cv.store.output.descriptor;
  d.SetU16(Info(Field::CellWidth).offset, 10);
  d.SetU16(Info(Field::SymbolSet).offset, 40000);  // 16-bit fields print signed
  // Thickness is a signed byte, so 0xFE prints as -2, whereas the Typeface byte 200 prints
  // unsigned.
  d.bytes[Info(Field::Thickness).offset] = 0xFE;
  d.bytes[Info(Field::Typeface).offset] = 200;
  s.cv.store.output.before = {27, 38, 108, 49, 79};
  s.cv.store.output.behind = {27, 40, 200};
  s.cv.store.slots[65] = Glyph(3, 2, {1, -3, 12, 0, 0, 33});
  s.cv.store.slots[66] = Glyph(0, 5, {0, 0, 0, 0, 0, -1});
  s.cv.store.slots[10] = Glyph(1, 1);
  s.Block("ta65-255");
  const std::string expected = Lines({
      "CellWidth = 10", "CellHeight = 0", "MinASCII = 65", "MaxASCII = 66", "FontType = 0",
      "BaselinePos = 0", "Orientation = 0", "Spacing = 0", "SymbolSet = -25536", "Pitch = 0",
      "Height = 0", "Style = 0", "Thickness = -2", "Typeface = 200",
      "BEFORE ESC & l 1 O ", "BEHIND ESC ( 200 ",
      "---------- ASCII=65, DeltaX=8.25, LeftOffset=-3, TopOffset=12, Orientation=1",
      ".*.", ".**",
      "---------- ASCII=66, DeltaX=-0.25, LeftOffset=0, TopOffset=0, Orientation=0"});
  EXPECT_EQ(s.Write(), expected);
  EXPECT_EQ(s.console.Collected(), Cp("\nЗапись OUT.TXT (Text) -- Выведены символы :\n065 066\n"));
}

// After "BEFORE " the next column is 8 and an A takes two, so 34 of them reach column 76 and the
// other 6 go to a second line. An escape at the very start does not break the line.
TEST(WriteTextFont, StringLinesBreakBeforeEscapesAndNearColumn76) {
  struct Case {
    ByteString bytes;
    std::string lines;
  };
  const Case cases[] = {
      {{}, Lines({"BEFORE "})},
      {ByteString(40, 'A'),
       Lines({"BEFORE " + [] { std::string t; for (int i = 0; i < 34; ++i) t += "A "; return t; }(),
              "BEFORE A A A A A A "})},
      {{'a', 27, 'b', 27, 27}, Lines({"BEFORE a ", "BEFORE ESC b ", "BEFORE ESC ", "BEFORE ESC "})},
      {{27, 0, 32, 127, 255, '0'}, Lines({"BEFORE ESC 000 032 127 255 0 "})},
  };
  for (const auto& c : cases) {
    Session s;
    s.cv.store.output.before = c.bytes;
    const std::string out = s.Write();
    const std::size_t at = out.find("BEFORE");
    // BEHIND follows directly, so the text between the two words is the whole of the BEFORE lines.
    EXPECT_EQ(out.substr(at, out.find("BEHIND") - at), c.lines);
  }
  Session empty;
  const std::string out = empty.Write();
  // With no glyph the start values of the search are printed. Both lie within the range the reader
  // accepts for these keys.
  EXPECT_NE(out.find("MinASCII = 256\r\nMaxASCII = -1\r\n"), std::string::npos);
  EXPECT_TRUE(out.ends_with("BEFORE \r\nBEHIND \r\n"));
}

// The memory file takes 10 bytes, less than the descriptor lines, so the write fails before any
// block and no code is listed.
TEST(WriteTextFont, AFailedWriteIsReported) {
  Session s;
  OutFile file = OutFile::InMemory(10);
  WriteTextFontTo(s.cv, "out.txt", file);
  EXPECT_EQ(s.console.Collected(), Cp("\nЗапись OUT.TXT (Text) -- Выведены символы :\nЗапись не закончена\a\n"));
}

// Extreme glyphs and strings go out as text and come back: a glyph without pixels, a negative
// TopOffset, and DeltaX -32767, the lowest value the parser takes.
TEST(TextFont, WhatIsWrittenReadsBackTheSame) {
  Session s;
  s.cv.store.slots[0] = Glyph(8, 16);
  s.cv.store.slots[65] = Glyph(13, 20, {1, -2, 17, 0, 0, 50});
  s.cv.store.slots[66] = Glyph(0, 0, {0, 4, -5, 0, 0, 7});
  s.cv.store.slots[255] = Glyph(1, 1, {0, 0, 1, 0, 0, -32767});
  s.cv.store.file.before = {27, 'E', 0, 200};
  // As many bytes as the buffer holds, all escapes, so the writer spreads them over 255 BEHIND
  // lines that the reader must join again.
  s.cv.store.file.behind = ByteString(255, 27);
  s.cv.store.file.beforePresent = s.cv.store.file.behindPresent = true;
  // With all fields marked present, the merge takes the file's values instead of leaving them out.
  s.cv.store.file.present.fill(true);
  s.cv.store.file.descriptor = ComputeDescriptor(s.cv.store);
  // Set after ComputeDescriptor, whose result replaces the whole descriptor.
  s.cv.store.file.descriptor.bytes[Info(Field::Thickness).offset] = 0xF9;  // -7
  MergeDescriptor(s.cv.store, false);
  const std::string written = s.Write();

  Session back;
  back.Read(written);
  EXPECT_EQ(back.console.Collected(), kHeading + CodeList(std::vector<int>{0, 65, 66, 255}) + "\n");
  MergeDescriptor(back.cv.store, false);
  EXPECT_EQ(back.cv.store.slots, s.cv.store.slots);
  EXPECT_EQ(back.cv.store.output.descriptor, s.cv.store.output.descriptor);
  EXPECT_EQ(back.cv.store.output.before, s.cv.store.output.before);
  EXPECT_EQ(back.cv.store.output.behind, s.cv.store.output.behind);
  // Writing the result again must give the same bytes, so the text form is stable after one pass.
  EXPECT_EQ(back.Write(), written);
}

}  // namespace
}  // namespace q19::fontconv

namespace q19::fontconv {
namespace {

// The writer prints SymbolSet, Pitch and Height as signed 16-bit numbers; the reader takes
// the negative ones back as the values they stand for, and only those three fields.
TEST(ReadTextFont, NegativeSymbolSetPitchAndHeightAreTheir16BitValues) {
  // Pitch = 0 shows that the minimum still holds for numbers that are not negative.
  const std::pair<std::string, bool> cases[] = {
      {"SymbolSet = -25536", true}, {"SymbolSet = -32768", true}, {"Pitch = -1", true},
      {"Height = -100", true},      {"Pitch = 0", false},         {"BaselinePos = -1", false},
      {"CellWidth = -1", false},    {"Typeface = -1", false},     {"FontType = -1", false},
  };
  for (const auto& [line, ok] : cases) {
    Session s;
    s.Read(line + "\r\n");
    EXPECT_EQ(s.cv.store.readFailed, !ok) << line;
  }
  Session s;
  s.Read("SymbolSet = -25536\r\nPitch = -32768\r\nHeight = -1\r\n");
  // This is the descriptor as read, before any merge. -25536 + 65536 = 40000, and -32768 gives
  // 32768.
  const FontDescriptor& d = s.cv.store.file.descriptor;
  EXPECT_EQ(d.U16(Info(Field::SymbolSet).offset), 40000);
  EXPECT_EQ(d.U16(Info(Field::Pitch).offset), 32768);
  EXPECT_EQ(d.U16(Info(Field::Height).offset), 65535);
}

TEST(TextFont, SymbolSet40000GoesThroughTextAndBack) {
  Session s;
  s.cv.store.slots[65] = Glyph(8, 2);
  s.cv.store.file.present.fill(true);
  s.cv.store.file.descriptor = ComputeDescriptor(s.cv.store);
  // These three values are above 32767 and are therefore written as negative numbers: 40000 as
  // -25536, 50000 as -15536 and 65535 as -1.
  s.cv.store.file.descriptor.SetU16(Info(Field::SymbolSet).offset, 40000);
  s.cv.store.file.descriptor.SetU16(Info(Field::Pitch).offset, 50000);
  s.cv.store.file.descriptor.SetU16(Info(Field::Height).offset, 65535);
  MergeDescriptor(s.cv.store, false);
  const std::string written = s.Write();
  // Makes sure the negative form is really in the text; otherwise the way back would prove nothing
  // about it.
  ASSERT_NE(written.find("SymbolSet = -25536\r\n"), std::string::npos);

  Session back;
  back.Read(written);
  ASSERT_FALSE(back.cv.store.readFailed) << back.console.Collected();
  MergeDescriptor(back.cv.store, false);
  EXPECT_EQ(back.cv.store.output.descriptor, s.cv.store.output.descriptor);
  EXPECT_EQ(back.cv.store.slots, s.cv.store.slots);
}

}  // namespace
}  // namespace q19::fontconv
