// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/options.h"

#include <gtest/gtest.h>

namespace q19::font {
namespace {

// Checks the command line through ParseOptions alone, comparing the resulting options or the exact
// text of the error. Parse takes its words as a vector, so that a test can write them as a braced
// list that lives as long as the call. The accepted lines come first, by theme, and a table of
// refused lines with their messages closes the file; a change of wording in the parser or the
// shared line parser shows up there.
ParsedOptions Parse(std::vector<std::string> args) { return ParseOptions(args); }

TEST(ParseOptions, Convert) {
  // Options and file names are mixed on purpose: the names must come out in order, without the
  // word after -o. The height shows that hexadecimal is read, 0x10 being 16, and the format comes
  // from .bdf.
  const auto p = Parse({"convert", "a.psf", "-o", "out.bdf", "--height=0x10", "b.psf", "--force"});
  // An assertion that ends the test, because the lines below read through p.options and need it to
  // hold a value.
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->command, Command::Convert);
  EXPECT_EQ(p.options->inputs, (std::vector<std::string>{"a.psf", "b.psf"}));
  EXPECT_EQ(p.options->output, "out.bdf");
  EXPECT_EQ(p.options->to, Format::Bdf);
  EXPECT_EQ(p.options->height, 16);
  EXPECT_TRUE(p.options->force);

  // Only the first "--" is a marker. The second one and the final "-o" are file names too, so the
  // line has inputs but no target.
  const auto q = Parse({"convert", "--", "-a.psf", "/abs/b.psf", "-", "-oout.psf.gz", "--", "-o"});
  ASSERT_FALSE(q.options);  // after "--" -oout.psf.gz is a name: no -o was given
  // Covers a value joined to its short option, a value given as the next word and one after an
  // equals sign. Compression comes from the .gz name, the table from --unicode.
  const auto r = Parse({"convert", "-ofont.psf.gz", "--to", "psf", "--psf2", "--unicode=CP866", "--", "-a", "-"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->inputs, (std::vector<std::string>{"-a", "-"}));
  EXPECT_TRUE(r.options->gzip && r.options->psf2 && r.options->unicodeTable);
  // Standard output works only because --to names the format; the same line without it is among
  // the usage errors below.
  const auto s = Parse({"convert", "x", "--output=-", "--to=text"});
  ASSERT_TRUE(s.options) << s.error;
  EXPECT_EQ(s.options->output, "-");
  EXPECT_EQ(s.options->to, Format::Text);
}

TEST(ParseOptions, BundlesAndShortenedNames) {
  // "-fo" is -f followed by -o, which takes the next word as its value. Each shortened name fits
  // one option only: "--ps" is psf2, since png parts from it at the second letter, whereas "--h"
  // would fit both height and help.
  const auto p = Parse({"convert", "a.psf", "-fo", "out.psf", "--hei", "8", "--uni=cp866", "--ps"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_TRUE(p.options->force && p.options->psf2 && p.options->unicodeTable);
  EXPECT_EQ(p.options->output, "out.psf");
  EXPECT_EQ(p.options->height, 8);
  EXPECT_EQ(p.options->inputs, (std::vector<std::string>{"a.psf"}));
}

TEST(ParseOptions, AnErrorIsOneLineWhateverWasTyped) {
  // The newline and the escape byte each become one question mark and the printable "[2J" stays,
  // so a typed control sequence is shown and not acted on by the terminal.
  EXPECT_EQ(Parse({"paint\n\x1b[2J"}).error, "unknown subcommand 'paint??[2J'");
  // The delete byte is replaced as well. It also keeps the word from being a shortened --range.
  EXPECT_EQ(Parse({"show", "f", "--r\x7f"}).error, "unknown option '--r?'");
}

TEST(ParseOptions, TargetFormatsByName) {
  // Beyond the plain extensions, these cover a name in capitals, a dot in a directory's name, and
  // .gz removed before the extension is read.
  const std::pair<std::string, Format> cases[] = {
      {"a.psf", Format::Psf}, {"A.PSFU", Format::Psf}, {"a.bdf", Format::Bdf}, {"a.lj", Format::LaserJet},
      {"a.txt", Format::Text}, {"a.fnt", Format::Screen}, {"dir.x/a.f16", Format::Screen}, {"a.bdf.gz", Format::Bdf},
  };
  for (const auto& [name, format] : cases) {
    const auto p = Parse({"convert", "in", "-o", name});
    ASSERT_TRUE(p.options) << name << ": " << p.error;
    EXPECT_EQ(p.options->to, format) << name;
    EXPECT_EQ(p.options->unicodeTable, name == "A.PSFU") << name;  // a .psfu target has a table
  }
}

TEST(ParseOptions, ShowAndInfo) {
  // The ends of a range are read separately, so their bases may differ: 0x41 is 65, and 90 is
  // decimal.
  const auto p = Parse({"show", "--range=0x41-90", "f.psf"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->range, (std::pair<std::uint32_t, std::uint32_t>{65, 90}));
  EXPECT_EQ(Parse({"show", "f", "--range", "7"}).options->range, (std::pair<std::uint32_t, std::uint32_t>{7, 7}));
  EXPECT_EQ(Parse({"info", "f"}).options->command, Command::Info);
  // Help is reached in two ways: as an option after a subcommand, where it replaces info, and
  // below as the first word.
  EXPECT_EQ(Parse({"info", "f", "--help"}).options->command, Command::Help);
  EXPECT_EQ(Parse({"--help"}).options->command, Command::Help);
  EXPECT_EQ(Parse({"--version"}).options->command, Command::Version);
}

TEST(ParseOptions, UsageErrors) {
  // Each line is paired with its whole message. Where a line has two faults, the pair also fixes
  // which is named: "--to=png --bogus" must report --to. Some messages are made by the shared line
  // parser, such as those for unknown, ambiguous or missing values, the others by Parser.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no subcommand (convert, show or info)"},
      {{"paint"}, "unknown subcommand 'paint'"},
      {{"convert", "-o", "x.psf"}, "no font given"},
      {{"convert", "a"}, "convert needs -o OUT"},
      {{"convert", "a", "-o"}, "--output needs a value: --output=OUT"},
      {{"convert", "a", "-o", ""}, "-o needs a file name"},
      {{"convert", "a", "-o", "x.psf", "--force=no"}, "--force takes no value"},
      {{"convert", "a", "-o", "x.psf", "--psf2=1"}, "--psf2 takes no value"},
      {{"convert", "a", "-o", "x.psf", "--h=8"}, "option '--h' is ambiguous: --height --help"},
      {{"convert", "a", "-o", "x.psf", "--to"}, "--to needs a value: --to=FORMAT"},
      {{"convert", "a", "-o", "x.psf", "-fx"}, "unknown option '-x'"},
      {{"convert", "a", "--to=png", "--bogus"}, "--to takes psf, bdf, laserjet, text or screen"},
      {{"convert", "a", "-o", "x.png"}, "cannot tell the format of 'x.png': give --to"},
      {{"convert", "a", "-o", "-"}, "cannot tell the format of '-': give --to"},
      {{"convert", "a", "-o", "x.psf", "--to=png"}, "--to takes psf, bdf, laserjet, text or screen"},
      {{"convert", "a", "-o", "x.psf", "--height=12"}, "--height takes 16, 14 or 8"},
      {{"convert", "a", "-o", "x.psf", "--unicode=klingon"},
       "--unicode takes a single-byte code page iconv knows (cp866, cp437, koi8-r, iso8859-5, ...)"},
      {{"convert", "a", "-o", "x.psf", "--codepage=utf-8"},
       "--codepage takes a single-byte code page iconv knows (cp866, cp437, koi8-r, iso8859-5, ...)"},
      {{"convert", "a", "-o", "x.psf", "--size=8"}, "--size takes WxH, 1 to 256 pixels each, as 8x16"},
      {{"convert", "a", "-o", "x.psf", "--size=0x16"}, "--size takes WxH, 1 to 256 pixels each, as 8x16"},
      {{"convert", "a", "-o", "x.fnt", "--layout=cp437"}, "--layout is for PSF and BDF targets"},
      {{"convert", "a", "-o", "x.psf", "--png=x.png"}, "--range, --png and --scale are show's"},
      {{"show", "a", "--scale=2"}, "--scale is for --png"},
      {{"show", "a", "--png=x.png", "--scale=17"}, "--scale takes 1 to 16"},
      {{"convert", "a", "-o", "x.bdf", "--psf2"}, "--psf2 and --unicode are for PSF targets"},
      {{"convert", "a", "-o", "x.psf", "--range=1-2"}, "--range, --png and --scale are show's"},
      {{"convert", "a", "-o", "x.psf", "--fast"}, "unknown option '--fast'"},
      {{"show", "a", "b"}, "one font at a time"},
      {{"show", "a", "--range=9-8"}, "--range takes A-B, codes from 0 to 0x10FFFF with A not above B"},
      {{"show", "a", "--range=0-0x110000"}, "--range takes A-B, codes from 0 to 0x10FFFF with A not above B"},
      {{"show", "a", "-o", "x"}, "-o, --to, --psf2, --unicode, --layout and --force are convert's"},
      {{"info", "a", "--height=8"}, "--range, --height, --png and --scale are show's"},
  };
  for (const auto& [args, error] : cases) {
    const auto p = Parse(args);
    // The expected message doubles as the label, as it tells which row of the table failed.
    EXPECT_FALSE(p.options) << error;
    EXPECT_EQ(p.error, error);
  }
}

}  // namespace
}  // namespace q19::font
