// SPDX-License-Identifier: GPL-3.0-or-later
// The built q19font run as a user runs it: arguments, standard input and output, files in a
// folder, exit statuses and the lines on standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include <png.h>

#include "q19font/gzip.h"
#include "q19font/picture.h"
#include "q19font/test_support.h"

namespace q19::font {
namespace {

using testing::Cells;
using testing::Psf1;
using testing::ReadFile;
using testing::RunQ19font;
using testing::WriteFile;

// Runs the program in a temporary folder and compares its exit status, both output streams and the
// files it leaves with exact expectations. Tests write their inputs with WriteFile, call Run with
// names relative to that folder, and read results back through File. Some compare against the
// separate converter programs, run on the same inputs through the shell, so that the two outputs
// must agree byte for byte. Others follow a font through several conversions, where a later step
// reads what an earlier one wrote and the order of the runs matters.
class Q19font : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so tests do not share a folder and may
  // reuse names such as font.psf.
  testing::TempDir dir;
  std::string File(const std::string& name) const { return dir.File(name); }
  // The locale decides how show draws: "C" gives dots and number signs, "C.UTF-8" half blocks. The
  // fixed default keeps results independent of the environment the tests run in.
  testing::Run Run(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& locale = "C") {
    return RunQ19font(args, dir.Path(), input, locale);
  }
};

const std::string kTryHelp = "Try 'q19font --help' for more information.\n";

TEST_F(Q19font, HelpGoesToStandardOutput) {
  const auto r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("usage: q19font convert IN... -o OUT")) << r.out;
  EXPECT_EQ(r.err, "");
}

// Status 2 is for a command line that cannot be understood, with the help hint after the message;
// status 1 is for work that failed; 0 covers success, even when glyphs were cut to fit.
TEST_F(Q19font, ExitStatuses) {
  WriteFile(File("font.psf"), Psf1(16, Cells(16)));
  WriteFile(File("old.psf"), "old");
  // The header promises 256 glyphs of 16 bytes, 4096 in all, and five bytes follow.
  WriteFile(File("bad.psf"), Psf1(16, "short"));
  WriteFile(File("empty.txt"), "CellWidth = 8\nCellHeight = 16\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The cases share one folder and run in order. Failing ones write to none.psf or none.bdf, names
  // no successful case uses, so that the checks after the loop can tell whether a failure left a
  // file behind. With --height=8, all 256 glyphs of 16 rows are larger than the cell, hence the
  // count in that message.
  const Case cases[] = {
      {{}, 2, "q19font: no subcommand (convert, show or info)\n" + kTryHelp},
      {{"convert", "font.psf"}, 2, "q19font: convert needs -o OUT\n" + kTryHelp},
      {{"convert", "font.psf", "-o", "new.psf"}, 0, "q19font: new.psf: PSF1, 256 glyphs in 8 x 16 cells\n"},
      {{"convert", "font.psf", "-o", "old.psf"}, 1, "q19font: old.psf exists: nothing written (--force replaces it)\n"},
      {{"convert", "font.psf", "missing.psf", "-o", "none.psf"}, 1,
       "q19font: missing.psf: No such file or directory; nothing written\n"},
      {{"convert", "font.psf", "bad.psf", "-o", "none.psf"}, 1, "q19font: bad.psf: the glyphs end early; nothing written\n"},
      {{"convert", "font.psf", "-o", "no/such/folder/x.psf"}, 1,
       "q19font: no/such/folder/x.psf: No such file or directory; nothing written\n"},
      {{"convert", "font.psf", "-o", "cut.fnt", "--height=8"}, 0,
       "q19font: cut.fnt: screen, 256 glyphs in 8 x 8 cells, 256 larger than the cell cut to it\n"},
      {{"info", "missing.psf"}, 1, "q19font: missing.psf: No such file or directory\n"},
      {{"convert", "-", "-o", "none.psf"}, 1,
       "q19font: standard input: not a font q19font knows (PSF, BDF, PCF, TrueType or OpenType, the converter's "
       "LaserJet or text fonts, or a raw screen font of 4096, 3584 or 2048 bytes); "
       "nothing written\n"},
      // bdftopcf refuses a BDF font of no glyph.
      {{"convert", "empty.txt", "-o", "none.bdf"}, 1,
       "q19font: none.bdf: no glyph to write (a BDF font holds at least one); nothing written\n"},
      {{"convert", "font.psf", "-o", "/dev/full", "--to=psf"}, 1,
       "q19font: /dev/full: No space left on device; nothing written\n"},
  };
  for (const Case& c : cases) {
    const auto r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
  }
  // A refused conversion must leave the existing file's three bytes as they were; the same command
  // with --force then replaces them with the whole font.
  EXPECT_EQ(ReadFile(File("old.psf")), "old");
  EXPECT_FALSE(std::filesystem::exists(File("none.psf")));
  EXPECT_FALSE(std::filesystem::exists(File("none.bdf")));
  EXPECT_EQ(Run({"convert", "font.psf", "-o", "old.psf", "--force"}).status, 0);
  EXPECT_EQ(ReadFile(File("old.psf")), Psf1(16, Cells(16)));
}

TEST_F(Q19font, PathsArePaths) {
  // Standard input and output, a name beginning with "-" after "--", an absolute name.
  const auto piped = Run({"convert", "-", "-o", "-", "--to=psf"}, Gzip(Psf1(16, Cells(16))));
  // With "-" as output the font itself is on standard output, so the summary has to go to standard
  // error: one stray byte would break the comparison below. "-" has no extension to tell the
  // format, which is why --to names it. The input is gzip compressed and is unpacked without an
  // option.
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, Psf1(16, Cells(16)));
  EXPECT_EQ(piped.err, "q19font: standard output: PSF1, 256 glyphs in 8 x 16 cells\n");

  WriteFile(File("-font.psf"), Psf1(8, Cells(8)));
  // Without "--" the leading dash would make -font.psf look like options.
  const auto dashed = Run({"convert", "-o", File("out.bdf"), "--", "-font.psf"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_TRUE(ReadFile(File("out.bdf")).starts_with("STARTFONT 2.1\n"));
}

// A raw screen font has no header, so its size has to tell the height: 256 glyphs of 16, 14 or 8
// rows make 4096, 3584 or 2048 bytes. The converter has a build for each height, and each is
// compared on a font of its own size.
TEST_F(Q19font, TheConvertersFormatsAreTheConvertersBytes) {
  for (const auto& [program, height] :
       {std::pair<std::string, int>{GX_VGA16_PATH, 16}, {GX_EGA_PATH, 14}, {GX_CGA_PATH, 8}}) {
    WriteFile(File("font.fnt"), Cells(height));
    const std::vector<std::string> gx = {program, "font.fnt", "/lo", "gx.lj", "/to", "gx.txt", "/so", "gx.fnt"};
    // The lambda is called on the spot to join the program and its arguments into one shell
    // command. A single run writes all three reference files; system gives 0 when both cd and the
    // program succeed.
    ASSERT_EQ(std::system(("cd " + dir.Path().string() + " && " + [&] {
                            std::string line;
                            for (const auto& a : gx) line += a + " ";
                            return line + "> /dev/null";
                          }()).c_str()),
              0);
    for (const std::string ext : {"lj", "txt", "fnt"}) {
      // The q19 files of the previous height are still in the folder, so from the second round on
      // the conversion needs --force.
      const auto r = Run({"convert", "font.fnt", "-o", "q19." + ext, "--force"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(File("q19." + ext)), ReadFile(File("gx." + ext))) << ext << " " << height;
    }
  }
}

// Runs a converter build in the test's folder, its console output thrown away.
void Converter(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  std::string line = "cd " + folder.string() + " && " + std::string(GX_VGA16_PATH);
  for (const auto& a : args) line += " " + a;
  // ASSERT_EQ returns from the function it stands in, which must therefore return void. A failure
  // here ends this helper and marks the test failed, but the caller goes on.
  ASSERT_EQ(std::system((line + " > /dev/null").c_str()), 0) << line;
}

TEST_F(Q19font, SourcesMergeAsTheConverterMergesThem) {
  // A text font with descriptor fields, BEFORE and BEHIND, then a screen font over part of it,
  // then a LaserJet font: glyphs replaced in order, the descriptor of the last file read.
  WriteFile(File("a.txt"), "CellHeight = 20\r\nSymbolSet = -25536\r\nBEFORE ESC E\r\nBEHIND ESC & l 1 O\r\n"
                           "---------- ASCII=65, DeltaX=2.5\r\n*.\r\n.*\r\n---------- ASCII=200\r\n***\r\n");
  WriteFile(File("b.fnt"), Cells(16));
  // The LaserJet source is made by the converter from a.txt, so the third order reads a font
  // q19font did not write.
  Converter(dir.Path(), {"a.txt", "/lo", "c.lj"});
  // The first two orders swap the same files, so each is once the later one that wins; the third
  // adds the LaserJet font last.
  const std::vector<std::vector<std::string>> orders = {{"a.txt", "b.fnt"}, {"b.fnt", "a.txt"}, {"b.fnt", "a.txt", "c.lj"}};
  for (const auto& sources : orders) {
    for (const auto& [ext, block] : {std::pair<std::string, std::string>{"lj", "/lo"}, {"txt", "/to"}}) {
      std::vector<std::string> gx = sources, ours = {"convert"};
      // The converter takes a block such as "/lo gx.lj" after its sources, where q19font takes -o
      // and chooses the format from the extension.
      gx.insert(gx.end(), {block, "gx." + ext});
      Converter(dir.Path(), gx);
      ours.insert(ours.end(), sources.begin(), sources.end());
      ours.insert(ours.end(), {"-o", "q19." + ext, "--force"});
      const auto r = Run(ours);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(File("q19." + ext)), ReadFile(File("gx." + ext))) << ::testing::PrintToString(gx);
    }
  }
}

// A PSF1 font of 256 cells of 8 bytes, blank but for A and B. The cell of a code starts at code *
// 8, so A is at 520 and B at 528. A's first row, 0x18, is 00011000, drawn as "...##...". Both
// letters have ink in rows 0 to 5 and none in the last two.
std::string LetterFont() {
  std::string cells(256 * 8, '\0');
  const char a[8] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0, 0};
  const char b[8] = {0x7C, 0x42, 0x7C, 0x42, 0x42, 0x7C, 0, 0};
  std::copy(a, a + 8, cells.begin() + 65 * 8);
  std::copy(b, b + 8, cells.begin() + 66 * 8);
  return Psf1(8, cells);
}

TEST_F(Q19font, ShowDrawsTheGlyphsWithTheirCodes) {
  WriteFile(File("font.psf"), LetterFont());
  // In the C locale a pixel is one character and two spaces part the cells, so 066 stands in
  // column 10: 8 pixels and the gap.
  const auto plain = Run({"show", "font.psf", "--range=65-66"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "065       066\n"
            "...##...  .#####..\n"
            "..#..#..  .#....#.\n"
            ".#....#.  .#####..\n"
            ".######.  .#....#.\n"
            ".#....#.  .#....#.\n"
            ".#....#.  .#####..\n"
            "........  ........\n"
            "........  ........\n");
  // Here one line of text holds two pixel rows. A's rows 0x18 and 0x24 join into lower half, two
  // upper halves, lower half. Blanks at a line's end are dropped, so the empty rows 6 and 7 leave
  // a bare newline. The range is the same one in hexadecimal.
  const auto blocks = Run({"show", "font.psf", "--range=0x41-0x42"}, "", "C.UTF-8");
  EXPECT_EQ(blocks.out,
            "065       066\n"
            "  \u2584\u2580\u2580\u2584     \u2588\u2580\u2580\u2580\u2580\u2584\n"
            " \u2588\u2584\u2584\u2584\u2584\u2588    \u2588\u2580\u2580\u2580\u2580\u2584\n"
            " \u2588    \u2588    \u2588\u2584\u2584\u2584\u2584\u2580\n"
            "\n");
  // Eight glyphs to a row.
  const auto all = Run({"show", "font.psf"});
  // An empty line parts the rows of glyphs, and blank pixels are dots in this locale, so the
  // double newline can come from nothing but that break before code 8.
  EXPECT_NE(all.out.find("\n\n008       009"), std::string::npos);
  // A text font shows the glyphs it holds, in a cell of its largest; a range without one says so.
  WriteFile(File("one.txt"), "---------- ASCII=65\r\n*..\r\n.*.\r\n");
  EXPECT_EQ(Run({"show", "one.txt"}).out, "065\n#..\n.#.\n");
  // Finding nothing to draw is a message but no failure here, unlike with --png, where the same
  // situation gives status 1.
  const auto none = Run({"show", "one.txt", "--range=66-70"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "q19font: one.txt: no glyph with a code from 66 to 70\n");
}

TEST_F(Q19font, InfoTellsTheFormatCellGlyphsAndDescriptor) {
  WriteFile(File("font.psf.gz"), Gzip(LetterFont()));
  const auto r = Run({"info", "font.psf.gz"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("file:        font.psf.gz\n"
                                "format:      PSF1, gzip compressed, no Unicode table\n"
                                "cell:        8 x 8, baseline under row 5\n"
                                "glyphs:      256\n"
                                "codes:       0-255\n"))
      << r.out;
  EXPECT_NE(r.out.find("SymbolSet:   277 (computed)\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("BEFORE:      0 bytes\nBEHIND:      0 bytes\n")) << r.out;

  // The font goes on from gzipped PSF to BDF to LaserJet, and info must report the same 8 x 8 cell
  // and baseline at each stop. The baseline under row 5 fits the letters, whose last ink is in
  // that row.
  ASSERT_EQ(Run({"convert", "font.psf.gz", "-o", "font.bdf"}).status, 0);
  const auto bdf = Run({"info", "font.bdf"});
  EXPECT_TRUE(bdf.out.starts_with("file:        font.bdf\n"
                                  "format:      BDF\n"
                                  "name:        -Q19-Fixed-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
                                  "encoding:    ISO10646-1\n"
                                  "cell:        8 x 8, baseline under row 5\n"
                                  "glyphs:      256\n"))
      << bdf.out;

  // An empty file already stands under the output's name, so the conversion below works because of
  // --force.
  WriteFile(File("font.lj"), "");
  ASSERT_EQ(Run({"convert", "font.bdf", "-o", "font.lj", "--force"}).status, 0);
  const auto lj = Run({"info", "font.lj"});
  EXPECT_NE(lj.out.find("format:      LaserJet soft font\ncell:        8 x 8, baseline under row 5\n"), std::string::npos)
      << lj.out;
  EXPECT_NE(lj.out.find("CellHeight:  8\n"), std::string::npos) << lj.out;
}

TEST_F(Q19font, InfoPrintsNoControlCharacterOfTheFontsNames) {
  // A font's name must not drive the terminal: an OSC sequence that retitles the window.
  WriteFile(File("evil.bdf"),
            "STARTFONT 2.1\nFONT x\x1b]0;owned\x07y\nFONTBOUNDINGBOX 8 1 0 0\nCHARSET_REGISTRY \"a\x1b[2Jb\"\n"
            "STARTCHAR g\nENCODING 65\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n");
  const auto r = Run({"info", "evil.bdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Both the FONT line and the registry carry an escape character, so either one printed raw would
  // fail this. The next check shows that control characters become question marks one for one,
  // while the printable rest stays.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("name:        x?]0;owned?y\nencoding:    a?[2Jb\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace q19::font

namespace q19::font {
namespace {

// One glyph of two rows, F0 and 0F, at the given code. The bitmap is the same for all charsets, so
// a difference in the output comes from the charset and the code.
std::string BdfOf(const std::string& registry, const std::string& encoding, int code) {
  return "STARTFONT 2.1\nFONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"" + registry +
         "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\nSTARTCHAR c\nENCODING " + std::to_string(code) +
         "\nBBX 8 2 0 0\nBITMAP\nF0\n0F\nENDCHAR\nENDFONT\n";
}

TEST_F(Q19font, CharactersTravelFromEverySourceToTheTarget) {
  // A BDF in another registry is read through its charset; the BDF written is Unicode.
  const struct {
    std::string registry, encoding;
    int code;
    std::string written;
  } cases[] = {
      {"ISO8859", "1", 192, "ENCODING 192\n"},     // À
      {"KOI8", "R", 0xB3, "ENCODING 1025\n"},      // Ё
      {"ISO10646", "1", 0x416, "ENCODING 1046\n"},  // Ж as it stands
      {"FontSpecific", "", 65, "ENCODING -1 65\n"},  // no characters: the code kept
  };
  // KOI8-R's 0xB3 is U+0401, decimal 1025, while ISO 8859-1 codes equal their Unicode values, so
  // 192 stays. A font whose registry names no characters gets -1, BDF's mark for a glyph outside
  // the encoding, with the old code after it.
  for (const auto& c : cases) {
    WriteFile(File("in.bdf"), BdfOf(c.registry, c.encoding, c.code));
    const auto r = Run({"convert", "in.bdf", "-o", "out.bdf", "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = ReadFile(File("out.bdf"));
    EXPECT_NE(out.find(c.written), std::string::npos) << c.registry << "\n" << out;
    EXPECT_NE(out.find("CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"), std::string::npos);
  }
  // A PSF's table stays in a PSF target; a screen font takes the code page asked, and a .psfu
  // target has a table of it.
  std::string table;
  // Code 1 gets U+263A, then a sequence of A and U+030A; the other 255 entries are a lone end
  // mark. The literal is split before A because A is a hex digit and would be read as part of
  // \xFE.
  for (int code = 0; code < 256; ++code) table += code == 1 ? std::string("\xE2\x98\xBA\xFE" "A\xCC\x8A\xFF") : "\xFF";
  // The length 32 is given because the header is full of zero bytes, at which a plain literal
  // would stop. Its words are header size 32, flags 1 (a table), 256 glyphs of 16 bytes, height
  // 16, width 8.
  WriteFile(File("t.psf"), std::string("\x72\xB5\x4A\x86\0\0\0\0\x20\0\0\0\x01\0\0\0\0\x01\0\0\x10\0\0\0\x10\0\0\0\x08\0\0\0", 32) +
                               Cells(16) + table);
  ASSERT_EQ(Run({"convert", "t.psf", "-o", "kept.psf"}).status, 0);
  // Now PSF 1 (8 pixels wide), with the same table in its units: glyph 1 is U+263A and A U+030A.
  EXPECT_EQ(ReadFile(File("kept.psf")).substr(4 + 4096, 12), std::string("\xFF\xFF\x3A\x26\xFE\xFF\x41\x00\x0A\x03\xFF\xFF", 12));
  // A screen font holds bitmaps alone, so the table is lost on the way; the code page in the next
  // run is what gives the codes characters again.
  ASSERT_EQ(Run({"convert", "t.psf", "-o", "codes.fnt"}).status, 0);
  const auto koi = Run({"convert", "codes.fnt", "-o", "koi.psfu", "--codepage=koi8-r"});
  ASSERT_EQ(koi.status, 0) << koi.err;
  EXPECT_EQ(koi.err, "q19font: koi.psfu: PSF1, 256 glyphs with a Unicode table in 8 x 16 cells\n");
  const std::string psfu = ReadFile(File("koi.psfu"));
  // Makes sure there is something past the header and glyphs before the table is walked. The walk
  // moves one 16-bit unit at a time and counts end marks: after 225 of them, at stands on the
  // first unit of entry 0xE1.
  ASSERT_GT(psfu.size(), 4u + 4096u);
  // KOI8-R's 0xE1 is CYRILLIC CAPITAL LETTER A: the 0xE1st entry of the table is U+0410.
  std::size_t at = 4 + 4096, entry = 0;
  while (entry < 0xE1) entry += psfu.substr(at, 2) == "\xFF\xFF" ? 1 : 0, at += 2;
  EXPECT_EQ(psfu.substr(at, 4), std::string("\x10\x04\xFF\xFF", 4));
}

TEST_F(Q19font, AReportThatCannotBeWrittenFailsWithAMessage) {
  WriteFile(File("font.psf"), Psf1(16, Cells(16)));
  for (const std::string args : {"--help", "info font.psf", "show font.psf"}) {
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output alone at /dev/full, where writes fail for lack of space. The other way round
    // the message would go to /dev/full too.
    const std::string command = "cd '" + dir.Path().string() + "' && " Q19FONT_PATH " " + args + " 2>&1 >/dev/full";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[256] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so it has to be unpacked.
    EXPECT_EQ(WEXITSTATUS(status), 1) << args;
    EXPECT_EQ(std::string(text, got), "q19font: standard output: No space left on device\n") << args;
  }
}

}  // namespace
}  // namespace q19::font

namespace q19::font {
namespace {

TEST_F(Q19font, ShowDrawsAPictureOfTheGlyphs) {
  WriteFile(File("font.psf"), LetterFont());
  const auto r = Run({"show", "font.psf", "--range=65-66", "--png=letters.png", "--scale=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "q19font: letters.png: PNG, 2 glyphs in 8 x 8 cells\n");
  const std::string bytes = ReadFile(File("letters.png"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  // A and B of 8 x 8 at scale 3: every ink pixel of theirs is a 3 x 3 block of black, and
  // nothing else in the picture is black.
  const std::string font = LetterFont();
  // The font's bytes are counted directly: 4 header bytes, then 8 a glyph. A has 16 ink pixels and
  // B 21, so 37 blocks of 9 make 333 black pixels. The cast keeps a byte with its high bit set
  // from being sign-extended and counted too high.
  std::size_t bits = 0;
  for (const int code : {65, 66})
    for (int row = 0; row < 8; ++row) bits += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned char>(font[4 + code * 8 + row])));
  std::size_t black = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
  EXPECT_EQ(black, bits * 9);
  // The cell is 8 * 3 = 24 pixels wide, but the other term, 46, is larger and sets the tile's
  // width: 6 + 2 * (46 + 6) = 110.
  EXPECT_EQ(image.width, 6u + 2u * (static_cast<unsigned>(std::max(24, 6 * 8 - 2)) + 6u));
}

TEST_F(Q19font, APictureOfNoGlyphIsNotWrittenAndSaysSo) {
  WriteFile(File("font.psf"), LetterFont());
  // The font's codes end at 255, so the range misses them all. An empty picture is an error and
  // leaves no file.
  const auto none = Run({"show", "font.psf", "--range=300-400", "--png=none.png"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "q19font: font.psf: no glyph with a code from 300 to 400; nothing written\n");
  EXPECT_FALSE(std::filesystem::exists(File("none.png")));
  // A single number is a range of one code, and the summary then says "glyph", not "glyphs".
  const auto one = Run({"show", "font.psf", "--range=65", "--png=one.png"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "q19font: one.png: PNG, 1 glyph in 8 x 8 cells\n");
}

}  // namespace
}  // namespace q19::font
