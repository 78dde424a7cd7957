// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts carried between the three formats by the built programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charset/cp866.h"
#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

using testing::CodeRange;
using testing::ReadFile;
using testing::RunProgram;
using testing::WriteFile;

using testing::Cp;
using testing::programs::kCga;
using testing::programs::kEga;
using testing::programs::kRealFont;
using testing::programs::kVga;

// Runs the built converter programs on files in a temporary folder and checks that a font keeps
// its pixels and header values on its way between the LaserJet, text and screen formats. Before
// each test the fixture copies the real font in as font.fnt, and its Run helper expects exit
// status 0 from each call. The tests chain runs: a file written by one run, or earlier in the same
// run, is the source of a later step, and the end of the chain is compared with its start.
class Formats : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(kRealFont, File("font.fnt")); }
  std::string File(const std::string& name) const { return dir.File(name); }
  testing::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
    auto r = RunProgram(program, args, dir.Path());
    EXPECT_EQ(r.status, 0);
    return r;
  }
  testing::TempDir dir;
};

// Flips one pixel of a character's row in a text font: the edit a user makes in an editor.
std::string FlipPixel(std::string text, int code, int row, int column) {
  // The comma closes the number, so a search for code 12 cannot stop at the block of code 128.
  std::size_t at = text.find("---------- ASCII=" + std::to_string(code) + ",");
  // The first line end skipped is the header's own, so row 0 takes one step and row 5 takes six.
  // The 2 steps over the "\r\n" itself.
  for (int i = 0; i <= row; ++i) at = text.find("\r\n", at) + 2;
  char& pixel = text[at + static_cast<std::size_t>(column)];
  pixel = pixel == '*' ? '.' : '*';
  return text;
}

TEST_F(Formats, AnEditedPixelTravelsThroughTextToLaserJetAndScreen) {
  Run(kVga, {"font.fnt", "/t", "font.txt"});
  const std::string text = ReadFile(File("font.txt"));
  ASSERT_TRUE(text.starts_with("CellWidth = 8\r\nCellHeight = 16\r\nMinASCII = 0\r\nMaxASCII = 255\r\n"));
  WriteFile(File("edited.txt"), FlipPixel(text, 0x80, 5, 3));  // "А", row 5, column 3

  // One run makes the whole trip: it reads the text, writes edited.lj, reads that file back under
  // the fresh block "/" and writes the screen font.
  const auto r = Run(kVga, {"edited.txt", "/l", "edited.lj", "/", "edited.lj", "/s", "edited.fnt"});
  EXPECT_EQ(r.out.find(Cp("Ошибка")), std::string::npos);
  const std::string original = ReadFile(kRealFont), edited = ReadFile(File("edited.fnt"));
  // Stops the test on a wrong size, since the loop below indexes edited by the positions of
  // original.
  ASSERT_EQ(edited.size(), 4096u);
  for (std::size_t i = 0; i < original.size(); ++i) {
    // Just one byte may differ: row 5 of code 0x80 is byte 128 * 16 + 5 = 2053, and column 3
    // counted from the left is the bit 0x80 >> 3 = 0x10.
    const int expected = i == 0x80 * 16 + 5 ? original[i] ^ 0x10 : original[i];
    EXPECT_EQ(static_cast<std::uint8_t>(edited[i]), static_cast<std::uint8_t>(expected)) << i;
  }
}

TEST_F(Formats, AFontSurvivesLaserJetTextLaserJetScreenText) {
  Run(kVga, {"font.fnt", "/l", "a.lj"});
  Run(kVga, {"a.lj", "/t", "b.txt"});
  Run(kVga, {"b.txt", "/l", "c.lj"});
  // Equal bytes mean that the text form kept the LaserJet descriptor as well as the glyphs.
  EXPECT_EQ(ReadFile(File("c.lj")), ReadFile(File("a.lj")));
  Run(kVga, {"c.lj", "/s", "d.fnt"});
  EXPECT_EQ(ReadFile(File("d.fnt")), ReadFile(kRealFont));
  // A screen font names no descriptor field: read under I, the LaserJet one stays in charge.
  Run(kVga, {"c.lj", "/i", "d.fnt", "/t", "e.txt"});
  EXPECT_EQ(ReadFile(File("e.txt")), ReadFile(File("b.txt")));
}

TEST_F(Formats, EveryFormatConvertsToEveryOtherInEachBuild) {
  struct Build {
    const std::string& program;
    std::size_t height;
  };
  for (const Build& b : {Build{kVga, 16}, Build{kEga, 14}, Build{kCga, 8}}) {
    // The real font is cut to 4096, 3584 or 2048 bytes. For the smaller cells the bytes no longer
    // line up with the characters, but any bit pattern serves for a comparison of bytes.
    const std::string screen = ReadFile(kRealFont).substr(0, 256 * b.height);
    WriteFile(File("s.fnt"), screen);
    // The O in each write block matters from the second build on: the targets of the turn before
    // still exist, and without it the program would ask before replacing them.
    Run(b.program, {"s.fnt", "/lo", "s.lj", "/to", "s.txt"});
    Run(b.program, {"s.lj", "/to", "lj.txt", "/so", "lj.fnt"});
    Run(b.program, {"s.txt", "/lo", "txt.lj", "/so", "txt.fnt"});
    EXPECT_EQ(ReadFile(File("lj.fnt")), screen) << b.height;
    EXPECT_EQ(ReadFile(File("txt.fnt")), screen) << b.height;
    // The same format reached by two routes, straight from the screen font and through a third
    // format, has to give the same file.
    EXPECT_EQ(ReadFile(File("lj.txt")), ReadFile(File("s.txt"))) << b.height;
    EXPECT_EQ(ReadFile(File("txt.lj")), ReadFile(File("s.lj"))) << b.height;
  }
}

TEST_F(Formats, AWriteUnderARangeThenAReadUnderTheSameRange) {
  Run(kVga, {"font.fnt", "/t", "in.txt"});
  // The write block covers out.lj alone, so in.txt is read, still under the range 65 to 90.
  const auto r = Run(kVga, {"/la65-90", "out.lj", "in.txt"});
  EXPECT_EQ(r.out, Cp("\nКонвертер шрифтов   LaserJet <--> Text <--> VGA (8*16)   Версия 2.00\n"
                      "Программы программатора Q19 для Linux\n"
                      "\nЗапись OUT.LJ (LaserJet) -- Выведены символы :\n") +
                       "\n" + Cp("Чтение IN.TXT (Text) -- Введены символы :") + CodeRange(65, 90) + "\n");
  // Nothing was read before out.lj: an all-zero descriptor and no glyph.
  EXPECT_EQ(ReadFile(File("out.lj")), "\x1b)s26W" + std::string(26, '\0'));

  Run(kVga, {"font.fnt", "/la65-90", "part.lj"});
  const auto back = Run(kVga, {"part.lj", "/t", "part.txt"});
  EXPECT_NE(back.out.find(Cp("Чтение PART.LJ (LaserJet) -- Введены символы :") + CodeRange(65, 90) + "\n"),
            std::string::npos);
  const std::string part = ReadFile(File("part.txt"));
  // The limits in the text header follow the glyphs that were read, 65 to 90, and not the full 0
  // to 255.
  EXPECT_NE(part.find("MinASCII = 65\r\nMaxASCII = 90\r\n"), std::string::npos);
  EXPECT_EQ(part.find("ASCII=64,"), std::string::npos);
}

TEST_F(Formats, AWriteBlockWithoutAFileWritesNothing) {
  for (const char* block : {"/l", "/t", "/s"}) {
    const auto r = Run(kVga, {"font.fnt", block});
    EXPECT_EQ(r.out.find(Cp("Запись")), std::string::npos) << block;
  }
  // The one entry is font.fnt, which SetUp copied in.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(Formats, TheDescriptorOfTheLastFileReadWithoutIDecides) {
  // A text file of header lines alone: it brings descriptor values and no glyph, so the glyphs of
  // font.fnt stay in place.
  WriteFile(File("h.txt"), "CellHeight = 20\r\nBEFORE ESC E\r\n");
  // a.txt is written while h.txt is the last file read; font.fnt is then read again without I, so
  // its cell height and empty BEFORE hold for b.txt.
  Run(kVga, {"font.fnt", "h.txt", "/t", "a.txt", "/", "font.fnt", "/t", "b.txt"});
  const std::string a = ReadFile(File("a.txt")), b = ReadFile(File("b.txt"));
  EXPECT_NE(a.find("CellHeight = 20\r\n"), std::string::npos);
  // The writer puts a space after each element, hence "ESC E " here, and after the bare key in the
  // empty case below.
  EXPECT_NE(a.find("BEFORE ESC E \r\n"), std::string::npos);
  EXPECT_NE(b.find("CellHeight = 16\r\n"), std::string::npos);
  EXPECT_NE(b.find("BEFORE \r\n"), std::string::npos);
}

}  // namespace
}  // namespace q19::fontconv
