// SPDX-License-Identifier: GPL-3.0-or-later
// The three programs run as a user runs them: arguments, standard input, files in a folder,
// standard output compared byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// Runs the three built programs with chosen arguments and standard input, then checks the exit
// status, the exact output and the files left in a temporary folder. Expected output is pieced
// together from a banner, the usage lines, messages and code lists, and goes through Cp because
// the programs print CP866 unless a UTF-8 locale is given. Each test has its own folder, so files
// do not carry over from one test to the next. The fixture's Run does not check the status, since
// a call without arguments and a faulty switch block are expected to end with 1.
std::string Banner(std::string_view device) {
  return Cp("\nКонвертер шрифтов   LaserJet <--> Text <--> " + std::string(device) +
            "   Версия 2.00\nПрограммы программатора Q19 для Linux\n");
}
// The VGA build names its cell size in the banner; the EGA and CGA builds give the bare device
// name.
const std::string kVgaBanner = Banner("VGA (8*16)");

// The lines at index 2, 12 and 21 differ between the builds and are replaced by index in the usage
// test, so a line added or removed above them means changing those numbers too.
const char* const kVgaUsage[] = {
    "┌────── ИСПОЛЬЗОВАНИЕ ────────────────────────────────────────────────────────┐",
    "│                                                                             │",
    "│ GX_VGA16 [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT ........ │",
    "│                                                                             │",
    "│ [/switches]        Необязательный блок переключателей. Действует на файлы,  │",
    "│                    указанные после блока. Новый блок отменяет старый.       │",
    "│ [path1]FILE1.EXT и т.д. Входной (выходной) файл с необязательным маршрутом. │",
    "│                                                                             │",
    "│ Переключатели:                                                              │",
    "│    L     ЗАПИСЬ файлов в формате LaserJet.    │ Если в блоке нет ни одной   │",
    "│    T     ЗАПИСЬ файлов в текстовом формате.   │ буквы из группы 'LTS', то   │",
    "│    S     ЗАПИСЬ файлов в специальном формате  │ ЧТЕНИЕ файлов, формат       │",
    "│          (экранный шрифт 8 * 16 для VGA).     │ распознается автоматически. │",
    "│    I     ИГНОРИРОВАТЬ дескриптор шрифта при чтении. Если отсутствует:       │",
    "│          дескриптор шрифта из последнего файла затирает активный дескриптор.│",
    "│    O     При записи одноименные существующие файлы затираются АВТОМАТИЧЕСКИ.│",
    "│          Если отсутствует: у пользователя запрашивается разрешение.         │",
    "│ Axxx-yyy Разрешение записи или считывания только ASCII-кодов от xxx до yyy  │",
    "│          (xxx и yyy - десятичные числа). Если отсутствует: разрешены коды   │",
    "│          от 0 до 255. Примечание: Axxx-xxx можно сократить до Axxx.         │",
    "│ Пример:                                                                     │",
    "│ gx_vga16  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  vga0.sfn     │",
    "│ Пустой блок '/' перед первым файлом может быть опущен.                      │",
    "└─────────────────────────────────────────────────────────────────────────────┘",
};

std::string Usage(std::vector<std::string> lines) {
  std::string out;
  for (const auto& l : lines) {
    // The length is taken after conversion, where each character is one byte, so 79 bytes are 79
    // columns. In UTF-8 the frame and the Cyrillic letters take several bytes each.
    EXPECT_EQ(Cp(l).size(), 79u) << l;
    // The line end goes before each line: an empty line follows the banner, and the box ends
    // without a line end.
    out += "\n" + Cp(l);
  }
  return out;
}

class Programs : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string File(const std::string& name) const { return dir.File(name); }
  testing::ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = "") {
    return RunProgram(program, args, dir.Path(), input);
  }
};

TEST_F(Programs, NoArgumentsShowTheUsageBoxOfEachBuild) {
  std::vector<std::string> vga(std::begin(kVgaUsage), std::end(kVgaUsage));
  const auto r = Run(kVga, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kVgaBanner + Usage(vga));

  // Both copies start from the VGA box, so a change to a shared line is expected of all three
  // builds.
  std::vector<std::string> ega = vga, cga = vga;
  ega[2] = "│ GX_EGA [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT .......... │";
  ega[12] = "│          (экранный шрифт 8 * 14 для EGA).     │ распознается автоматически. │";
  ega[21] = "│ gx_ega  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  ega0.sfn       │";
  cga[2] = "│ GX_CGA [/switches] [path1]FILE1.EXT [/switches] [path2]FILE2.EXT .......... │";
  cga[12] = "│          (экранный шрифт 8 * 8 для CGA).      │ распознается автоматически. │";
  cga[21] = "│ gx_cga  /  latfont.txt  /ia128-175a224-241  rusfont.lj  /so  cga0.sfn       │";
  EXPECT_EQ(Run(kEga, {}).out, Banner("EGA") + Usage(ega));
  EXPECT_EQ(Run(kCga, {}).out, Banner("CGA") + Usage(cga));
}

TEST_F(Programs, AUtf8LocaleGetsTheSameTextsInUtf8) {
  const auto cp866 = Run(kVga, {});
  const auto utf8 = RunProgram(kVga, {}, dir.Path(), "", "C.UTF-8");
  EXPECT_EQ(utf8.out, charset::Cp866ToUtf8(cp866.out));
  // Makes sure that the locale changed the bytes, so the check above cannot pass on two equal
  // outputs.
  EXPECT_NE(utf8.out, cp866.out);
}

TEST_F(Programs, AnEmptyBlockAloneDoesNothing) {
  // The lone "/" counts as an argument, so the usage box stays away and the status is 0.
  const auto r = Run(kVga, {"/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kVgaBanner);
}

TEST_F(Programs, AFaultyBlockEndsTheRunBeforeAnyFileIsTouched) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The number in a message counts switch blocks, not arguments: "/sA1X" is the third argument but
  // block 2. The block is quoted up to the character where it goes wrong, so "/a-5" is shown as
  // "/a-" and "/l o" as "/l " with its space.
  const Case cases[] = {
      {{"/a"}, "#1:  /a"},
      {{"/", "/a-5"}, "#2:  /a-"},
      {{"/a5-"}, "#1:  /a5-"},
      {{"/5"}, "#1:  /5"},
      {{"/x"}, "#1:  /x"},
      {{"/a65536"}, "#1:  /a65536"},
      {{"/l o"}, "#1:  /l "},
      {{"/L", "out.fnt", "/sA1X"}, "#2:  /sA1X"},
      {{"in.fnt", "/s", "out.fnt", "/I", "/Ab"}, "#3:  /Ab"},
  };
  // A source of the right size, so the last case could write out.fnt if files were handled before
  // the later blocks had been checked.
  WriteFile(File("in.fnt"), std::string(4096, 'x'));
  for (const auto& c : cases) {
    const auto r = Run(kVga, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, kVgaBanner + Cp("\nОшибка в блоке переключателей " + c.message + "\a\n"));
    // In the last two cases out.fnt stands before the faulty block. Its absence shows that all
    // blocks are checked before the first file is handled.
    EXPECT_FALSE(std::filesystem::exists(File("out.fnt")));
  }
}

TEST_F(Programs, ARealFontIsCopiedByteForByte) {
  std::filesystem::copy_file(kRealFont, File("cp866.fnt"));
  const auto r = Run(kVga, {"cp866.fnt", "/s", "copy.fnt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(File("copy.fnt")), ReadFile(kRealFont));
  // The list of codes read is built by CodeRange. The list of codes written shows only its ends,
  // with 3 + 50 = 53 dots between 000 and 255.
  EXPECT_EQ(r.out, kVgaBanner + Cp("\nЧтение CP866.FNT (VGA 8*16) -- Введены символы :") + CodeRange(0, 255) +
                       Cp("\n\nЗапись COPY.FNT (VGA 8*16) -- Выведены символы :\n000...") +
                       std::string(50, '.') + "255\n");
}

TEST_F(Programs, ASourceOfEachFormatIsReadFromANamedPipe) {
  std::filesystem::copy_file(kRealFont, File("font.fnt"));
  // The later steps need font.txt and font.lj, so a failed preparation ends the test here.
  ASSERT_EQ(Run(kVga, {"font.fnt", "/t", "font.txt", "/l", "font.lj"}).status, 0);
  ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0600), 0);
  for (const char* source : {"font.fnt", "font.txt", "font.lj"}) {
    // Without this the second turn would find its target in place, and the overwrite question on
    // an empty input would count as a refusal.
    std::filesystem::remove(File("back.fnt"));
    // The bytes are read before the thread starts, and the thread uses them by reference; the join
    // below comes before they go out of scope.
    const std::string bytes = ReadFile(File(source));
    // The pipe is opened for writing once, as a shell's pipeline would: a second open by
    // the program would wait for ever.
    std::thread writer([&] { std::ofstream(File("pipe"), std::ios::binary) << bytes; });
    // A pipe cannot be rewound, so the program has to recognise the format and read the font
    // through a single opening.
    const auto r = Run(kVga, {"pipe", "/s", "back.fnt"});
    // A thread that is still joinable when destroyed ends the whole process, so the join stands
    // before the checks.
    writer.join();
    EXPECT_EQ(r.status, 0) << source;
    EXPECT_EQ(ReadFile(File("back.fnt")), ReadFile(kRealFont)) << source;
  }
}

TEST_F(Programs, TheOtherBuildsUseTheirOwnCells) {
  std::filesystem::copy_file(kRealFont, File("vga.fnt"));
  const auto ega = Run(kEga, {"vga.fnt", "/s", "ega.fnt"});
  // 256 cells of 14 bytes are 3584 bytes. The other 512 of the 4096 bring the message about a file
  // that is too long, yet the cells read before it are kept and written.
  EXPECT_EQ(ReadFile(File("ega.fnt")), ReadFile(kRealFont).substr(0, 3584));
  EXPECT_NE(ega.out.find(Cp("\nVGA.FNT : файл слишком длинен -- чтение прекращено\a\n")), std::string::npos);

  // 2048 bytes are 256 cells of 8, the exact size for this build.
  WriteFile(File("cga.fnt"), ReadFile(kRealFont).substr(0, 2048));
  const auto cga = Run(kCga, {"cga.fnt", "/s", "copy.fnt"});
  EXPECT_EQ(ReadFile(File("copy.fnt")), ReadFile(File("cga.fnt")));
  EXPECT_NE(cga.out.find(Cp("\nЧтение CGA.FNT (CGA) -- Введены символы :")), std::string::npos);
  EXPECT_NE(cga.out.find(Cp("\nЗапись COPY.FNT (CGA) -- Выведены символы :\n000...")), std::string::npos);
}

TEST_F(Programs, AWriteBlockAppliesToTheFirstNameAfterItOnly) {
  std::filesystem::copy_file(kRealFont, File("a.fnt"));
  // out.fnt is written with codes 65 to 90 only; a.fnt after it is read under the same range.
  const auto r = Run(kVga, {"a.fnt", "/sa65-90", "out.fnt", "a.fnt"});
  EXPECT_EQ(r.status, 0);
  const std::string font = ReadFile(kRealFont), out = ReadFile(File("out.fnt"));
  // The offsets below need the full 4096 bytes.
  ASSERT_EQ(out.size(), 4096u);
  // Codes outside the range still take up their cells, filled with zeros, so each later code keeps
  // its place at code * 16.
  EXPECT_EQ(out.substr(0, 65 * 16), std::string(65 * 16, '\0'));
  EXPECT_EQ(out.substr(65 * 16, 26 * 16), font.substr(65 * 16, 26 * 16));
  EXPECT_EQ(out.substr(91 * 16), std::string((256 - 91) * 16, '\0'));
  // The block has used up its one target, so the second a.fnt is a source, not a file to
  // overwrite.
  EXPECT_TRUE(r.out.ends_with(Cp("\nЧтение A.FNT (VGA 8*16) -- Введены символы :") + CodeRange(65, 90) + "\n"));
}

TEST_F(Programs, ARangeFrom256OnTouchesNoCharacter) {
  std::filesystem::copy_file(kRealFont, File("a.fnt"));
  // Only the read after the lone "/" brings in glyphs. The range from 300 then writes a blank font
  // and reads nothing, and b.fnt shows that neither step disturbed the glyphs already held.
  const auto r = Run(kVga, {"/a300", "a.fnt", "/", "a.fnt", "/sa300", "blank.fnt", "/a300", "a.fnt", "/s", "b.fnt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(File("blank.fnt")), std::string(4096, '\0'));
  EXPECT_EQ(ReadFile(File("b.fnt")), ReadFile(kRealFont));
  // The list stays empty, so the second line end follows the heading at once. Only the start is
  // compared, as the other files report after it.
  EXPECT_TRUE(r.out.starts_with(kVgaBanner + Cp("\nЧтение A.FNT (VGA 8*16) -- Введены символы :\n\n")));
}

TEST_F(Programs, AWriteBlockWithoutAFileWritesNothing) {
  const auto r = Run(kVga, {"/s"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kVgaBanner);
}

TEST_F(Programs, AReadBlockAfterAWriteBlockMakesTheNextFileASource) {
  std::filesystem::copy_file(kRealFont, File("a.fnt"));
  // The second block replaces the first before any name has come. It holds none of the letters L,
  // T and S, so a.fnt is read and not overwritten.
  const auto r = Run(kVga, {"/s", "/a65", "a.fnt"});
  EXPECT_EQ(r.out, kVgaBanner + Cp("\nЧтение A.FNT (VGA 8*16) -- Введены символы :\n065\n"));
}

TEST_F(Programs, AnExistingTargetIsReplacedOnlyWhenTheUserSaysSo) {
  std::filesystem::copy_file(kRealFont, File("a.fnt"));
  struct Case {
    std::string block;
    std::string input;
    bool replaced;
    std::string answer;  // what follows the question
  };
  // End of input counts as "-". In "y\nn\n+\n" the letters y and n each bring a bell, the line
  // ends between them bring nothing, and the "+" settles the question. With O there is no question
  // at all.
  const Case cases[] = {{"/s", "+", true, "+"},     {"/s", "-", false, "-\n"},
                        {"/s", "", false, "-\n"},    {"/s", "y\nn\n+\n", true, "\a\a+"},
                        {"/so", "", true, ""}};
  const std::string reading =
      Cp("\nЧтение A.FNT (VGA 8*16) -- Введены символы :") + CodeRange(0, 255) + "\n";
  const std::string writing =
      Cp("\nЗапись OLD.FNT (VGA 8*16) -- Выведены символы :\n000...") + std::string(50, '.') + "255\n";
  for (const auto& c : cases) {
    // Written anew for each case, because a case that replaces the file would leave the real font
    // for the next one.
    WriteFile(File("old.fnt"), "old");
    const auto r = Run(kVga, {"a.fnt", c.block, "old.fnt"}, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(File("old.fnt")), c.replaced ? ReadFile(kRealFont) : "old") << c.input;
    const std::string question =
        c.block == "/so" ? "" : Cp("\nOLD.FNT : файл существует. Затереть? {+/-}  \a") + c.answer;
    // The source is reported before the question, and the heading of the write appears only once
    // the answer is yes.
    EXPECT_EQ(r.out, kVgaBanner + reading + question + (c.replaced ? writing : "")) << c.input;
  }
}

TEST_F(Programs, FailuresOfSingleFilesAreReportedAndTheRunGoesOn) {
  std::filesystem::create_directory(File("sub"));
  // On Linux /dev/full can be opened for writing but fails each write as if the disk were full,
  // which gives a write that starts and cannot finish.
  std::filesystem::create_symlink("/dev/full", File("full"));
  std::filesystem::copy_file(kRealFont, File("sub/Font.fnt"));
  // A folder counts as not found when read and as not writable when it is the target, the latter
  // without an overwrite question. A failed target still uses up its block, so sub/Font.fnt is
  // read although it follows "/s".
  const auto r = Run(kVga, {"missing.fnt", "sub", "/so", "full", "/so", "sub/x/y.fnt", "/s", "sub", "sub/Font.fnt"});
  EXPECT_EQ(r.status, 0);
  // The list for FULL is empty as no font has been read by then. Names are printed in capitals
  // with their whole path.
  EXPECT_EQ(r.out, kVgaBanner + Cp("\nMISSING.FNT : файл не найден\a\n"
                                   "\nSUB : файл не найден\a\n"
                                   "\nЗапись FULL (VGA 8*16) -- Выведены символы :\n"
                                   "\nЗапись не закончена\a\n"
                                   "\nSUB/X/Y.FNT : запись невозможна\a\n"
                                   "\nSUB : запись невозможна\a\n"
                                   "\nЧтение SUB/FONT.FNT (VGA 8*16) -- Введены символы :") +
                       CodeRange(0, 255) + "\n");
}

}  // namespace
}  // namespace q19::fontconv
