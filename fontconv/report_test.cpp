// SPDX-License-Identifier: GPL-3.0-or-later
// The readers and writers report what they found as values, without a console.
#include <gtest/gtest.h>

#include "fontconv/glyph.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"

namespace q19::fontconv {
namespace {

using Kind = CharacterEvent::Kind;

// Feeds the readers small fonts built in memory, passes the stored glyphs to the writers, and
// checks the reports that come back. Helper functions build LaserJet descriptors and characters
// byte by byte, so each test can place a fault at a known position. Within a test the FontStore is
// shared: what one read stores stays there for the next call, and the write test depends on that.
const CodeSet kAll = CodeSet().set();

std::string Descriptor() {
  std::string d(26, '\0');
  // The low byte of a two-byte size, high byte first; it repeats the 26 of the "s26W" command sent
  // before the descriptor.
  d[1] = 26;
  return d;
}

std::string Character(int code, std::uint8_t width, std::uint8_t height) {
  // Sizes go into the low bytes only, with the high bytes left at 0. The last field is width * 4,
  // so a width above 63 would not fit.
  std::string r = {4, 0, 14, 1, 0, 0, 0, 0, 0, static_cast<char>(height), 0, static_cast<char>(width),
                   0, static_cast<char>(height), 0, static_cast<char>(width * 4)};
  r += std::string(RowBytes(width) * height, '\x81');
  // The command counts the 16 header bytes and the raster together, so the size is taken after the
  // raster is added: an 8 by 2 character gives "s18W".
  return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(r.size()) + "W" + r;
}

std::vector<Kind> Kinds(const ReadReport& r) {
  std::vector<Kind> kinds;
  for (const auto& e : r.events) kinds.push_back(e.kind);
  return kinds;
}

TEST(ReadReport, LaserJetCodesStoredAndRejectedInFileOrder) {
  FontStore store;
  // Two good characters alternate with two faulty ones, a code above 255 and a code without
  // digits, to show that reading goes on after each fault.
  InFile file = InFile::FromBytes("\x1b)s26W" + Descriptor() + Character(65, 8, 2) + "\x1b*c300E" +
                                  Character(66, 20, 30) + "\x1b*cxE");
  const ReadReport r = ReadLaserJet(store, kAll, file);
  EXPECT_EQ(r.format, FontFormat::LaserJet);
  EXPECT_EQ(r.outcome, ReadOutcome::Done);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(Kinds(r), (std::vector<Kind>{Kind::Stored, Kind::BadCharacter, Kind::Stored, Kind::BadCharacter}));
  EXPECT_EQ(r.events[1].code, 300);
  EXPECT_EQ(r.events[3].code, -1);
  EXPECT_EQ(r.Stored(), (std::vector<int>{65, 66}));
  EXPECT_EQ(r.Rejected(), 2u);

  InFile other = InFile::FromBytes("no font here");
  const ReadReport none = ReadLaserJet(store, kAll, other);
  EXPECT_EQ(none.outcome, ReadOutcome::NotLaserJet);
  EXPECT_TRUE(none.failed);
  // The store carries the same failure flag as the report, although the read before it had
  // succeeded.
  EXPECT_TRUE(store.readFailed);
}

TEST(ReadReport, TextFaultsWithTheirLines) {
  FontStore store;
  InFile header = InFile::FromBytes("CellWidth = 8\r\nPitch = 0\r\n");
  const ReadReport h = ReadText(store, kAll, header);
  EXPECT_EQ(h.outcome, ReadOutcome::HeaderValue);
  EXPECT_EQ(h.line, 2);
  EXPECT_TRUE(h.failed);

  InFile blocks = InFile::FromBytes("---------- ASCII=300\r\n*\r\n---------- ASCII=65\r\n**\r\n*\r\n------- x\r\n");
  const ReadReport b = ReadText(store, kAll, blocks);
  // Faults in blocks do not end the read; a fault in the header section, as above, does.
  EXPECT_EQ(b.outcome, ReadOutcome::Done);
  EXPECT_EQ(Kinds(b), (std::vector<Kind>{Kind::BlockValue, Kind::DistortedRow, Kind::BlockSyntax}));
  EXPECT_EQ(b.events[0].key, "ASCII");
  EXPECT_EQ(b.events[0].line, 1);
  EXPECT_EQ(b.events[1].code, 65);
  EXPECT_EQ(b.events[1].line, 5);
  EXPECT_EQ(b.events[2].line, 6);

  InFile empty = InFile::FromBytes("");
  EXPECT_EQ(ReadText(store, kAll, empty).outcome, ReadOutcome::NoLines);
}

TEST(ReadReport, ScreenFontsTooShortOrTooLong) {
  FontStore store;
  // 53 bytes hold three whole cells and 5 bytes of a fourth, which is not stored.
  InFile shortFile = InFile::FromBytes(std::string(16 * 3 + 5, '\x11'));
  const ReadReport s = ReadScreen(store, kAll, shortFile, {8, 16});
  EXPECT_EQ(s.outcome, ReadOutcome::TooShort);
  EXPECT_EQ(s.Stored(), (std::vector<int>{0, 1, 2}));
  // One byte more than 256 * 16 = 4096.
  InFile longFile = InFile::FromBytes(std::string(4097, '\x11'));
  CodeSet some;
  some.set(7);
  const ReadReport l = ReadScreen(store, some, longFile, {8, 16});
  EXPECT_EQ(l.outcome, ReadOutcome::TooLong);
  // The 255 cells that are not allowed are still passed over, so the spare byte at the end is
  // noticed.
  EXPECT_EQ(l.Stored(), (std::vector<int>{7}));
}

TEST(WriteReport, CodesWrittenCellsAndGlyphsCut) {
  FontStore store;
  InFile file = InFile::FromBytes("\x1b)s26W" + Descriptor() + Character(65, 8, 16) + Character(66, 20, 30) +
                                  Character(67, 9, 4));
  ASSERT_FALSE(ReadLaserJet(store, kAll, file).failed);
  OutFile screen = OutFile::InMemory();
  const WriteReport w = WriteScreen(store, kAll, screen, {8, 16});
  EXPECT_EQ(w.outcome, WriteOutcome::Done);
  EXPECT_EQ(w.cells, 256);
  EXPECT_EQ(w.codes, (std::vector<int>{65, 66, 67}));
  // The 20 by 30 glyph and the one 9 pixels wide reach beyond the 8 by 16 cell; the 8 by 16 glyph
  // just fits.
  EXPECT_EQ(w.cut, 2);

  // Room for 66 cells, codes 0 to 65. The cell of code 66 fails, so 66 is missing from the codes
  // although it has a glyph.
  OutFile full = OutFile::InMemory(16 * 66);
  const WriteReport cut = WriteScreen(store, kAll, full, {8, 16});
  EXPECT_EQ(cut.outcome, WriteOutcome::Unfinished);
  EXPECT_EQ(cut.cells, 66);
  EXPECT_EQ(cut.codes, (std::vector<int>{65}));

  CodeSet b;
  b.set(66);
  OutFile lj = OutFile::InMemory();
  EXPECT_EQ(WriteLaserJet(store, b, lj).codes, (std::vector<int>{66}));
  OutFile text = OutFile::InMemory();
  EXPECT_EQ(WriteText(store, kAll, text).codes, (std::vector<int>{65, 66, 67}));
}

}  // namespace
}  // namespace q19::fontconv
