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

class Formats : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(kRealFont, file("font.fnt")); }
  std::string file(const std::string& name) const { return dir.file(name); }
  testing::ProgramResult run(const std::string& program, const std::vector<std::string>& args) {
    auto r = RunProgram(program, args, dir.path());
    EXPECT_EQ(r.status, 0);
    return r;
  }
  testing::TempDir dir;
};

// Flips one pixel of a character's row in a text font: the edit a user makes in an editor.
std::string FlipPixel(std::string text, int code, int row, int column) {
  std::size_t at = text.find("---------- ASCII=" + std::to_string(code) + ",");
  for (int i = 0; i <= row; ++i) at = text.find("\r\n", at) + 2;
  char& pixel = text[at + static_cast<std::size_t>(column)];
  pixel = pixel == '*' ? '.' : '*';
  return text;
}

TEST_F(Formats, AnEditedPixelTravelsThroughTextToLaserJetAndScreen) {
  run(kVga, {"font.fnt", "/t", "font.txt"});
  const std::string text = ReadFile(file("font.txt"));
  ASSERT_TRUE(text.starts_with("CellWidth = 8\r\nCellHeight = 16\r\nMinASCII = 0\r\nMaxASCII = 255\r\n"));
  WriteFile(file("edited.txt"), FlipPixel(text, 0x80, 5, 3));  // "А", row 5, column 3

  const auto r = run(kVga, {"edited.txt", "/l", "edited.lj", "/", "edited.lj", "/s", "edited.fnt"});
  EXPECT_EQ(r.out.find(Cp("Ошибка")), std::string::npos);
  const std::string original = ReadFile(kRealFont), edited = ReadFile(file("edited.fnt"));
  ASSERT_EQ(edited.size(), 4096u);
  for (std::size_t i = 0; i < original.size(); ++i) {
    const int expected = i == 0x80 * 16 + 5 ? original[i] ^ 0x10 : original[i];
    EXPECT_EQ(static_cast<std::uint8_t>(edited[i]), static_cast<std::uint8_t>(expected)) << i;
  }
}

TEST_F(Formats, AFontSurvivesLaserJetTextLaserJetScreenText) {
  run(kVga, {"font.fnt", "/l", "a.lj"});
  run(kVga, {"a.lj", "/t", "b.txt"});
  run(kVga, {"b.txt", "/l", "c.lj"});
  EXPECT_EQ(ReadFile(file("c.lj")), ReadFile(file("a.lj")));
  run(kVga, {"c.lj", "/s", "d.fnt"});
  EXPECT_EQ(ReadFile(file("d.fnt")), ReadFile(kRealFont));
  // A screen font names no descriptor field: read under I, the LaserJet one stays in charge.
  run(kVga, {"c.lj", "/i", "d.fnt", "/t", "e.txt"});
  EXPECT_EQ(ReadFile(file("e.txt")), ReadFile(file("b.txt")));
}

TEST_F(Formats, EveryFormatConvertsToEveryOtherInEachBuild) {
  struct Build {
    const std::string& program;
    std::size_t height;
  };
  for (const Build& b : {Build{kVga, 16}, Build{kEga, 14}, Build{kCga, 8}}) {
    const std::string screen = ReadFile(kRealFont).substr(0, 256 * b.height);
    WriteFile(file("s.fnt"), screen);
    run(b.program, {"s.fnt", "/lo", "s.lj", "/to", "s.txt"});
    run(b.program, {"s.lj", "/to", "lj.txt", "/so", "lj.fnt"});
    run(b.program, {"s.txt", "/lo", "txt.lj", "/so", "txt.fnt"});
    EXPECT_EQ(ReadFile(file("lj.fnt")), screen) << b.height;
    EXPECT_EQ(ReadFile(file("txt.fnt")), screen) << b.height;
    EXPECT_EQ(ReadFile(file("lj.txt")), ReadFile(file("s.txt"))) << b.height;
    EXPECT_EQ(ReadFile(file("txt.lj")), ReadFile(file("s.lj"))) << b.height;
  }
}

TEST_F(Formats, AWriteUnderARangeThenAReadUnderTheSameRange) {
  run(kVga, {"font.fnt", "/t", "in.txt"});
  const auto r = run(kVga, {"/la65-90", "out.lj", "in.txt"});
  EXPECT_EQ(r.out, Cp("\nКонвертер шрифтов   LaserJet <--> Text <--> VGA (8*16)   Версия 2.00\n"
                      "Программы программатора Q19 для Linux\n"
                      "\nЗапись OUT.LJ (LaserJet) -- Выведены символы :\n") +
                       "\n" + Cp("Чтение IN.TXT (Text) -- Введены символы :") + CodeRange(65, 90) + "\n");
  // Nothing was read before out.lj: an all-zero descriptor and no glyph.
  EXPECT_EQ(ReadFile(file("out.lj")), "\x1b)s26W" + std::string(26, '\0'));

  run(kVga, {"font.fnt", "/la65-90", "part.lj"});
  const auto back = run(kVga, {"part.lj", "/t", "part.txt"});
  EXPECT_NE(back.out.find(Cp("Чтение PART.LJ (LaserJet) -- Введены символы :") + CodeRange(65, 90) + "\n"),
            std::string::npos);
  const std::string part = ReadFile(file("part.txt"));
  EXPECT_NE(part.find("MinASCII = 65\r\nMaxASCII = 90\r\n"), std::string::npos);
  EXPECT_EQ(part.find("ASCII=64,"), std::string::npos);
}

TEST_F(Formats, AWriteBlockWithoutAFileWritesNothing) {
  for (const char* block : {"/l", "/t", "/s"}) {
    const auto r = run(kVga, {"font.fnt", block});
    EXPECT_EQ(r.out.find(Cp("Запись")), std::string::npos) << block;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Formats, TheDescriptorOfTheLastFileReadWithoutIDecides) {
  WriteFile(file("h.txt"), "CellHeight = 20\r\nBEFORE ESC E\r\n");
  run(kVga, {"font.fnt", "h.txt", "/t", "a.txt", "/", "font.fnt", "/t", "b.txt"});
  const std::string a = ReadFile(file("a.txt")), b = ReadFile(file("b.txt"));
  EXPECT_NE(a.find("CellHeight = 20\r\n"), std::string::npos);
  EXPECT_NE(a.find("BEFORE ESC E \r\n"), std::string::npos);
  EXPECT_NE(b.find("CellHeight = 16\r\n"), std::string::npos);
  EXPECT_NE(b.find("BEFORE \r\n"), std::string::npos);
}

}  // namespace
}  // namespace q19::fontconv
