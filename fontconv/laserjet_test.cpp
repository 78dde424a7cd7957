// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/laserjet.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "fontconv/glyph.h"
#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

using testing::CodeList;

using testing::Cp;

// A valid printer descriptor with every field set to a recognisable value.
std::string Descriptor(std::uint8_t size = 26) {
  FontDescriptor d;
  // Two-byte fields have the high byte first: 0x01, 0x15 at offset 14 is the symbol set 0x115. The
  // 9 at offset 21 is the low byte of the x-height, and 0xFE at offset 24 is the thickness.
  d.bytes = {0, size, 0, 1, 0, 0, 0, 12, 0, 10, 0, 16, 1, 0, 0x01, 0x15,
             0, 40, 0, 48, 0, 9, 0, 1, 0xFE, 3};
  return {d.bytes.begin(), d.bytes.end()};
}

// The length is whatever the test passes, so a header can declare more or less than really
// follows.
std::string Header(std::size_t length) { return "\x1b)s" + std::to_string(length) + "W"; }

// Rows are padded to whole bytes: Record(10, 3, 7) has 3 rows of 2 bytes and 7 extra bytes behind
// the raster.
GlyphRecord Record(std::uint16_t width, std::uint16_t height, std::size_t extra = 0, std::int16_t left = 0) {
  GlyphRecord r(kCharacterDescriptorSize + RowBytes(width) * height + extra);
  PutCharacterDescriptor(r, {0, left, static_cast<std::int16_t>(height), width, height,
                             static_cast<std::int16_t>(width * 4)});
  // The value depends on the position, so a shifted or lost byte shows up when records are
  // compared.
  for (std::size_t i = kCharacterDescriptorSize; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 13);
  return r;
}

// The declared size covers the character descriptor as well as the raster, as ReadCharacter
// expects.
std::string Character(int code, const GlyphRecord& r) {
  return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(r.size()) + "W" +
         std::string(r.begin(), r.end());
}

// Runs a converter on in-memory files and collects its console output. `console` and `keys` must
// stand before `cv`, because members are built in the order of declaration and `cv` is built from
// both.
struct Session {
  Console console{ConsoleEncoding::Cp866};
  ScriptedKeys keys{""};
  Converter cv{kVga16, console, keys};

  void Read(const std::string& bytes) {
    InFile file = InFile::FromBytes(bytes);
    ReadLaserJetFontFrom(cv, "font.lj", file);
  }
  std::string Write() {
    OutFile file = OutFile::InMemory();
    WriteLaserJetFontTo(cv, "out.lj", file);
    return file.Memory();
  }
  // Takes the block without its leading slash, as RunConverter passes it on.
  void Block(std::string_view text) { ASSERT_TRUE(ParseSwitchBlock(text, cv.switches).ok); }
};

// The file is read as "font.lj", but the report shows the name in capitals. The heading has no
// line break at its end, so tests add the "\n" themselves.
const std::string kHeading = Cp("\nЧтение FONT.LJ (LaserJet) -- Введены символы :");
const std::string kBadDescriptor = Cp("\nFONT.LJ : ошибка в дескрипторе шрифта\a\n");
// Codes in this message have no leading zeros, unlike the three-digit codes in the list of stored
// characters.
std::string BadCharacter(int code) { return Cp("\nОшибка в символе " + std::to_string(code) + ". Символ пропущен\a"); }

TEST(ReadEscapeNumber, DigitsIn16BitsUpToTheTerminator) {
  constexpr std::int32_t kAnyValue = -2;  // any length of digits ends, with some 16-bit value
  struct Case {
    std::string bytes;
    std::int32_t value;
    char terminator;
  };
  // 65601 is 65536 + 65 and so wraps to 65. A minus sign or a point is simply the first byte that
  // is no digit, so "-5E" ends at once with -1 and "1.5W" ends with 1.
  const Case cases[] = {{"65E", 65, 'E'}, {"E", -1, 'E'}, {"0W", 0, 'W'}, {"65535W", 65535, 'W'},
                        {"65601E", 65, 'E'}, {"-5E", -1, '-'}, {"1.5W", 1, '.'},
                        {std::string(100000, '9') + "W", kAnyValue, 'W'}};
  for (const auto& c : cases) {
    InFile file = InFile::FromBytes(c.bytes);
    EscapeNumber n;
    ASSERT_EQ(ReadEscapeNumber(file, n), IoStatus::Ok) << c.bytes.substr(0, 10);
    if (c.value != kAnyValue) {
      EXPECT_EQ(n.value, c.value) << c.bytes;
    }
    EXPECT_EQ(n.terminator, c.terminator);
  }
  // Digits without a terminator are no number: the end of the file comes first.
  InFile endless = InFile::FromBytes("123");
  EscapeNumber n;
  EXPECT_EQ(ReadEscapeNumber(endless, n), IoStatus::FileAbort);
}

TEST(IsLaserJetFile, TheHeaderMustComeWithin999Attempts) {
  struct Case {
    std::string bytes;
    bool found;
  };
  // An 'x' uses up one pass, so behind 998 of them the header is met on pass 999 and behind 999 on
  // pass 1000, which is too late. "sW" without digits still counts as a header, while "s26"
  // without its terminator does not.
  const Case cases[] = {
      {Header(26) + Descriptor(), true},
      {std::string(998, 'x') + Header(26), true},
      {std::string(999, 'x') + Header(26), false},
      {"\x1b\x1b)s26W", false},  // the second ESC broke a match and is not tried again
      {"\x1b)\x1b)s26W", false},  // so did the ESC after ESC )
      {"\x1b)s26X", false},
      {"\x1b)sW", true},
      {"\x1b)s26", false},
      {"", false},
  };
  for (const auto& c : cases) {
    InFile file = InFile::FromBytes(c.bytes);
    EXPECT_EQ(HasLaserJetHeader(file), c.found) << c.bytes.substr(0, 12) << " size " << c.bytes.size();
  }
}

TEST(ReadLaserJetFont, ABareDescriptorIsTakenOverWithEmptyStrings) {
  Session s;
  s.Read(Header(26) + Descriptor());
  EXPECT_EQ(s.console.Collected(), kHeading + "\n");
  ASSERT_FALSE(s.cv.store.readFailed);
  // Reading fills only `file`; the merge carries its fields over into `output`, which is what the
  // writer uses.
  MergeDescriptor(s.cv.store, false);
  const FontDescriptor& out = s.cv.store.output.descriptor;
  for (const FieldInfo& f : kFields) EXPECT_EQ(out.bytes[f.offset], s.cv.store.file.descriptor.bytes[f.offset]);
  // The file holds 9 in this field, so the zero shows that it was left out and not merely copied.
  EXPECT_EQ(out.U16(20), 0);  // the printer's x-height is not taken over
  EXPECT_EQ(out.U16(Info(Field::SymbolSet).offset), 0x115);
  EXPECT_EQ(out.bytes[Info(Field::Thickness).offset], 0xFE);
  // Both strings count as present although the block has neither: they were read as empty.
  EXPECT_TRUE(s.cv.store.file.beforePresent && s.cv.store.file.behindPresent);
  EXPECT_TRUE(s.cv.store.output.before.empty() && s.cv.store.output.behind.empty());
}

TEST(ReadLaserJetFont, TheDescriptorExtensionCarriesBeforeAndBehind) {
  struct Case {
    std::string name;
    std::string block;  // the 26 bytes and what follows them in the block
    std::string trailer = "";  // bytes after the declared block
    bool ok = true;
    std::string before = "", behind = "";
    std::size_t declaredBeyond = 0;  // the header declares this many bytes more than the block
  };
  // The count of 28 is needed because the text begins with zero bytes, which would otherwise end
  // it. With the 10 bytes added it makes 38, and 26 + 38 fills the declared 64. "BEFOR " breaks
  // off before the last letter and must not match.
  const std::string printerFields = std::string("\0\0 Courier 10 cpi, BEFOR Q19", 28) + std::string(10, '\x01');
  // Length pairs are built with a count because their second byte is zero. The bytes 05 01 mean
  // 261, which is over the limit of 255. The two "past the block" cases put the wanted bytes into
  // the trailer, so the file is long enough and only the end of the block can cause the refusal.
  const Case cases[] = {
      {"printer fields of a 64-byte block", Descriptor(64) + printerFields},
      {"before", Descriptor() + "BEFORE" + std::string("\x03\x00", 2) + "\x1b" "E!", "", true, "\x1b" "E!"},
      {"behind ends the block", Descriptor() + "xxBEHIND" + std::string("\x02\x00", 2) + "ab", "", true, "", "ab"},
      {"both, the second before wins", Descriptor() + "BEFORE\x01" + std::string(1, '\0') + "1BEHIND\x01" +
                                           std::string(1, '\0') + "2BEFORE\x01" + std::string(1, '\0') + "3",
       "", true, "3", "2"},
      {"BBEFORE is no match", Descriptor() + "BBEFORE" + std::string("\x01\x00", 2) + "z"},
      {"length 05 01", Descriptor() + "BEFORE" + std::string("\x05\x01", 2) + "abcde", "", false},
      {"string past the block", Descriptor() + "BEFORE" + std::string("\x05\x00", 2) + "ab", "cde", false},
      {"length bytes past the block", Descriptor() + "BEHIND", std::string("\x00\x00", 2), false},
      {"file ends in the block", Descriptor() + "abc", "", false, "", "", 10},
  };
  for (const auto& c : cases) {
    Session s;
    // With `declaredBeyond` the header promises more than the file holds: 10 bytes in the last
    // case, where the block has only 3 behind its descriptor.
    s.Read(Header(c.block.size() + c.declaredBeyond) + c.block + c.trailer);
    EXPECT_EQ(s.console.Collected(), c.ok ? kHeading + "\n" : kBadDescriptor) << c.name;
    if (!c.ok) continue;
    const auto& fd = s.cv.store.file;
    EXPECT_EQ(std::string(fd.before.begin(), fd.before.end()), c.before) << c.name;
    EXPECT_EQ(std::string(fd.behind.begin(), fd.behind.end()), c.behind) << c.name;
    // Holds for the 64-byte block too: the size field is rewritten to the 26 bytes that are kept.
    EXPECT_EQ(fd.descriptor.U16(0), 26) << c.name;
  }
}

TEST(ReadLaserJetFont, DescriptorChecks) {
  // Pairs of offset and bad value. One byte is changed at a time in a descriptor that is otherwise
  // valid, so a refusal can only come from that byte.
  const std::pair<std::size_t, std::uint8_t> faults[] = {
      {0, 1}, {1, 27}, {2, 1}, {4, 1}, {5, 1}, {12, 2}, {13, 2}, {20, 1}, {22, 1}};
  for (const auto& [offset, value] : faults) {
    Session s;
    std::string d = Descriptor();
    d[offset] = static_cast<char>(value);
    s.Read(Header(26) + d);
    EXPECT_EQ(s.console.Collected(), kBadDescriptor) << offset;
    EXPECT_TRUE(s.cv.store.readFailed);
  }
  for (const std::uint8_t size : {26, 40, 64}) {
    Session s;
    std::string d = Descriptor(size);
    // Pads the 26 bytes with zeros up to the declared size, 38 of them for 64, since a block
    // longer than the file would be refused.
    d.resize(size, '\0');
    s.Read(Header(size) + d);
    EXPECT_FALSE(s.cv.store.readFailed) << int{size};
  }
  Session notLaserJet;
  notLaserJet.Read("plain text");
  EXPECT_EQ(notLaserJet.console.Collected(), Cp("\nFONT.LJ : файл не в формате LaserJet\a\n"));
}

TEST(ReadLaserJetFont, ABlockDeclaredShorterThanTheDescriptorHoldsItOnly) {
  Session s;
  // All 26 descriptor bytes are read although the header says 10, and nothing more is taken as the
  // block. The next byte is then the ESC of character 65, which must still be found.
  s.Read(Header(10) + Descriptor() + Character(65, Record(8, 2)));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n065\n");
}

TEST(ReadLaserJetFont, FaultyCharactersAreSkippedAndTheRestIsRead) {
  GlyphRecord tooBig = Record(8, 2);
  SetGlyphU16(tooBig, glyph::kHeight, 3);  // 3 rows declared, 2 present
  GlyphRecord wrapping = Record(8, 2);
  SetGlyphU16(wrapping, glyph::kWidth, 65535);  // 8192 bytes a row: far beyond the record
  GlyphRecord badClass = Record(8, 2);
  badClass[glyph::kClass] = 2;
  // Code 300 is over 255, 66 declares 10 bytes, which is less than a character descriptor, "cE"
  // has no digits and so gives -1, and 71 ends in W instead of E. Good characters stand between
  // the faulty ones to show that the search finds its way back after a rejection.
  const std::string bytes = Header(26) + Descriptor() + Character(64, Record(8, 2)) +
                            "\x1b*c300E" + Character(65, Record(8, 2)) +
                            "\x1b*c66E\x1b(s10W0123456789" + Character(67, tooBig) +
                            Character(68, wrapping) + Character(69, badClass) + "\x1b*cE" +
                            Character(70, Record(8, 2)) + "\x1b*c71W";
  Session s;
  s.Read(bytes);
  // Events appear in the order of the file, with stored codes and messages mixed.
  EXPECT_EQ(s.console.Collected(), kHeading + "\n064" + BadCharacter(300) + "\n065" + BadCharacter(66) +
                                       BadCharacter(67) + BadCharacter(68) + BadCharacter(69) +
                                       BadCharacter(-1) + "\n070" + BadCharacter(71) + "\n");
  for (int code : {64, 65, 70}) EXPECT_TRUE(s.cv.store.slots[static_cast<std::size_t>(code)]) << code;
  for (int code : {66, 67, 68, 69, 71}) EXPECT_FALSE(s.cv.store.slots[static_cast<std::size_t>(code)]) << code;
}

TEST(ReadLaserJetFont, ACharacterCutOffByTheEndOfTheFileIsRejected) {
  const std::string full = Character(65, Record(8, 4));
  Session s;
  // One raster byte is missing, so the declared length no longer fits the file and the character
  // is reported as faulty.
  s.Read(Header(26) + Descriptor() + full.substr(0, full.size() - 1));
  EXPECT_EQ(s.console.Collected(), kHeading + BadCharacter(65) + "\n");
  Session ended;
  // Here the file ends inside the escape sequence, before any length is known. That ends reading
  // without a message.
  ended.Read(Header(26) + Descriptor() + "\x1b*c65E\x1b(");
  EXPECT_EQ(ended.console.Collected(), kHeading + "\n");
}

TEST(ReadLaserJetFont, ExtraRecordBytesAreKeptAndWrittenBack) {
  // 6 raster bytes with 7 more behind them, and a negative left offset: the record must come back
  // whole, not cut to its raster.
  const GlyphRecord longer = Record(10, 3, 7, -2);
  Session s;
  s.Read(Header(26) + Descriptor() + Character(65, longer));
  EXPECT_EQ(*s.cv.store.slots[65], longer);
  MergeDescriptor(s.cv.store, false);
  EXPECT_NE(s.Write().find(Character(65, longer)), std::string::npos);
}

TEST(ReadLaserJetFont, OnlyAllowedCodesAreReadWithoutAWordOnTheOthers) {
  std::string bytes = Header(26) + Descriptor();
  for (int code = 60; code < 100; ++code) bytes += Character(code, Record(8, 2));
  Session s;
  // Codes 60 to 99 are in the file; those outside 65 to 90 must leave neither a glyph nor an
  // event.
  s.Block("a65-90");
  s.Read(bytes);
  EXPECT_EQ(s.console.Collected(), kHeading + testing::CodeRange(65, 90) + "\n");
  EXPECT_FALSE(s.cv.store.slots[64]);
  EXPECT_TRUE(s.cv.store.slots[90]);
  EXPECT_FALSE(s.cv.store.slots[91]);
}

TEST(ReadLaserJetFont, RunningOutOfMemoryEmptiesTheSlotAndStops) {
  Session s;
  // An older glyph in slot 66 shows that the slot is emptied even though its replacement finds no
  // memory.
  s.cv.store.slots[66] = Record(8, 8);
  // Room for exactly one Record(8, 2): 65 fits, 66 fails, and 67 is never reached.
  s.cv.store.LimitMemory(kCharacterDescriptorSize + 2);
  s.Read(Header(26) + Descriptor() + Character(65, Record(8, 2)) + Character(66, Record(8, 2)) +
         Character(67, Record(8, 2)));
  EXPECT_EQ(s.console.Collected(), kHeading + "\n065" + Cp("\nИсчерпана оперативная память\a\n"));
  EXPECT_TRUE(s.cv.store.slots[65]);
  EXPECT_FALSE(s.cv.store.slots[66]);
  // The descriptor was accepted before memory ran out, so the read does not count as failed and 65
  // stays usable.
  EXPECT_FALSE(s.cv.store.readFailed);
}

TEST(WriteLaserJetFont, LayoutWithExtensionAndAllowedGlyphs) {
  Session s;
  s.cv.store.output.descriptor.bytes[1] = 26;
  s.cv.store.output.before = {27, 'E'};
  s.cv.store.output.behind = {1, 2, 3};
  const GlyphRecord a = Record(8, 2), b = Record(3, 1);
  s.cv.store.slots[65] = a;
  s.cv.store.slots[200] = b;
  // Code 7 has a glyph but lies outside the range 8-255 set below, so it must not be written.
  s.cv.store.slots[7] = Record(1, 1);
  s.Block("la8-255");
  // 47 is 26 descriptor bytes, 6 + 2 + 2 for BEFORE and 6 + 2 + 3 for BEHIND. "\x1a" is the 26 put
  // into the size field above.
  const std::string expected = "\x1b)s47W" + std::string(1, '\0') + "\x1a" + std::string(24, '\0') +
                               "BEFORE" + std::string("\x02\x00", 2) + "\x1b" "E" + "BEHIND" +
                               std::string("\x03\x00", 2) + "\x01\x02\x03" + Character(65, a) + Character(200, b);
  EXPECT_EQ(s.Write(), expected);
  EXPECT_EQ(s.console.Collected(), Cp("\nЗапись OUT.LJ (LaserJet) -- Выведены символы :\n065 200\n"));
}

TEST(WriteLaserJetFont, BeforeAnyReadTheDescriptorIsAllZero) {
  Session s;
  // The header says 26 because it counts the bytes of the block; the size field inside the
  // descriptor is still zero.
  EXPECT_EQ(s.Write(), "\x1b)s26W" + std::string(26, '\0'));
}

TEST(WriteLaserJetFont, AFailedWriteIsReported) {
  Session s;
  s.cv.store.slots[65] = Record(8, 8);
  // The header and descriptor take 6 + 26 = 32 bytes and fit into 40. The glyph does not, so no
  // code appears in the list.
  OutFile file = OutFile::InMemory(40);
  WriteLaserJetFontTo(s.cv, "out.lj", file);
  EXPECT_EQ(s.console.Collected(), Cp("\nЗапись OUT.LJ (LaserJet) -- Выведены символы :\nЗапись не закончена\a\n"));
}

TEST(LaserJetFont, WhatIsWrittenReadsBackTheSame) {
  Session s;
  // The sum follows the block: 26 descriptor bytes, 8 for BEFORE and its length, 2 of text, 8 for
  // BEHIND and its length, 3 of text. The characters cover the lowest and highest codes, extra
  // record bytes and a glyph without any raster.
  s.Read(Header(26 + 8 + 2 + 8 + 3) + Descriptor() + "BEFORE" + std::string("\x02\x00", 2) + "\x1b" "E" +
         "BEHIND" + std::string("\x03\x00", 2) + "xyz" + Character(0, Record(8, 16)) +
         Character(65, Record(12, 20, 3, -1)) + Character(255, Record(0, 0)));
  MergeDescriptor(s.cv.store, false);
  const std::string written = s.Write();

  Session back;
  back.Read(written);
  // Needed here as well: without it the second session would write its own untouched output
  // descriptor.
  MergeDescriptor(back.cv.store, false);
  EXPECT_EQ(back.cv.store.slots, s.cv.store.slots);
  EXPECT_EQ(back.cv.store.output.descriptor, s.cv.store.output.descriptor);
  EXPECT_EQ(back.cv.store.output.before, (ByteString{27, 'E'}));
  EXPECT_EQ(back.cv.store.output.behind, (ByteString{'x', 'y', 'z'}));
  // Writing what was read back gives the same bytes, so another round trip changes nothing.
  EXPECT_EQ(back.Write(), written);
}

}  // namespace
}  // namespace q19::fontconv
