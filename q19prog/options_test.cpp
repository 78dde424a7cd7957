// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q19::q19prog {
namespace {

// Feeds whole command lines to ParseOptions and checks either a part of the error line or the
// fields of the parsed Options. The words leave out the program's name, as ParseOptions expects.
// Two table tests cover the refused lines and the equivalent spellings of one command; the others
// cover the emulated card, help and operands, control characters in an error, and the data file
// options. No test opens a file or a card.
ParsedOptions Parse(std::vector<std::string_view> args) { return ParseOptions(args); }

// Each row pairs a faulty line with a fragment that its error must contain, so the wording around
// the fragment may change without breaking the test.
TEST(ParseOptions, UsageErrorsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;  // a part of the line
  };
  // Several rows sit just past a limit. The 2764 ends at 0x1FFF, so it has 8192 bytes: a start of
  // 0x1000 (4096) leaves room for 4096, and a length of 4097 is one too many. 0x100000000 is one
  // more than 32 bits hold, and a record size is refused at 0 and at 256, either side of 1 to 255.
  const Case cases[] = {
      {{}, "a subcommand is needed"},
      {{"burn"}, "unknown subcommand 'burn'"},
      {{"write", "x.bin"}, "write needs the chip: -c KIND"},
      {{"write", "-c", "2764"}, "write needs a FILE"},
      {{"write", "-c", "2765", "x"}, "-c 2765: KIND is one of 2716 2732 2764 2764A"},
      {{"read", "-c", "2764"}, "read needs the output: -o FILE"},
      {{"read", "-c", "2764", "-o", "-", "--json"}, "--json and -o - both want standard output"},
      {{"read", "-c", "2764", "-o"}, "--output needs a value"},
      {{"read", "-c", "2764", "-o", "x", "--chip-start=0x2000"}, "--chip-start=0x2000 is past the 2764's last address 0x1FFF"},
      {{"read", "-c", "2764", "-o", "x", "--chip-start=0x1000", "--length=4097"}, "runs past the 2764's last address"},
      {{"read", "-c", "2764", "-o", "x", "--length=12k"}, "--length=12k: N is a number"},
      {{"read", "-c", "2764", "-o", "x", "--length=-1"}, "--length=-1: N is a number"},
      {{"read", "-c", "2764", "-o", "x", "--length=0x100000000"}, "--length=0x100000000: N is at most 4294967295"},
      {{"write", "-c", "2764", "x", "--length=0"}, "--length=0: N is at least 1"},
      {{"convert", "a", "b", "--length=0x0"}, "--length=0x0: N is at least 1"},
      {{"read", "-c", "2764", "-o", "x", "--quick"}, "--quick does not apply to read"},
      {{"write", "-c", "2764", "x", "--vpp=13"}, "--vpp=13: V is 12.5, 21 or 25"},
      {{"write", "-c", "2764", "x", "--format=elf"}, "FMT is auto, bin, ihex or srec"},
      {{"write", "-c", "2764", "x", "--quick=yes"}, "--quick takes no value"},
      {{"write", "-c", "2764", "x", "y"}, "one operand too many: 'y'"},
      {{"write", "-c", "2764", "-x", "f"}, "unknown option '-x'"},
      {{"write", "-c", "2764", "f", "--burn"}, "unknown option '--burn'"},
      {{"write", "-c", "2764", "f", "--card=usb"}, "--card is hw or emu"},
      {{"write", "-c", "2764", "f", "--card"}, "--card needs a value"},
      {{"write", "-c", "2764", "f", "--fast"}, "--fast works only with the emulated card"},
      {{"protect", "-c", "2764"}, "protect is for the 8751 only"},
      {{"kinds", "--card=emu"}, "--card does not apply to kinds"},
      {{"kinds", "-c", "2764"}, "--chip does not apply to kinds"},
      {{"sum", "f.bin", "--socket=2764"}, "--socket does not apply to sum of a file"},
      {{"sum", "f.bin", "--chip-start=1"}, "--chip-start needs the chip"},
      {{"sum", "-c", "2764", "--file-start=1"}, "--file-start needs a FILE"},
      {{"convert", "a.hex"}, "convert needs IN and OUT"},
      {{"convert", "a.hex", ""}, "convert: IN and OUT are file names, or -"},
      {{"convert", "a.hex", "b.srec", "c"}, "one operand too many: 'c'"},
      {{"convert", "a.hex", "b.srec", "-c", "2764"}, "--chip does not apply to convert"},
      {{"convert", "a.hex", "b.srec", "--card=emu"}, "--card does not apply to convert"},
      {{"convert", "a.hex", "-", "--json"}, "--json and OUT - both want standard output"},
      {{"read", "-c", "2764", "-o", "x", "--offset=0"}, "--offset does not apply to read"},
      {{"write", "-c", "2764", "x", "--record-size=16"}, "--record-size does not apply to write"},
      {{"convert", "a", "b", "--record-size=0"}, "--record-size=0: N is 1 to 255"},
      {{"convert", "a", "b", "--record-size=256"}, "--record-size=256: N is 1 to 255"},
      {{"convert", "a", "b", "--fill=100"}, "--fill=100: HH is a byte in hexadecimal"},
      {{"convert", "a", "b", "--fill=0x5"}, "--fill=0x5: HH is a byte in hexadecimal"},
      {{"convert", "a", "b", "--split=both"}, "--split=both: HALF is even or odd"},
      {{"verify", "-c", "2764", "-", "--fault=weak:3000", "--card=emu"}, "cell 3000 is outside the 2764"},
      {{"sum", ""}, "FILE is an empty name"},
      {{"write", "-c", "2764", "f", "--force=no"}, "--force takes no value"},
      {{"blank", "-c", "2764", "--c=emu"}, "option '--c' is ambiguous: --chip --chip-start"},
      {{"blank", "-c", "2765", "--bogus"}, "-c 2765: KIND is one of"},  // the first fault is named
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows every row
  // that fails.
  for (const Case& c : cases) {
    const ParsedOptions parsed = Parse(c.args);
    // No fragment is empty, so a line that parses without an error fails here too. The label is
    // the subcommand; the first row has no words, hence the check before args[0].
    EXPECT_NE(parsed.error.find(c.error), std::string::npos)
        << (c.args.empty() ? "(none)" : std::string(c.args[0])) << ": " << parsed.error;
  }
}

// One read command in the spellings GNU programs accept: a value after a space or an equals sign,
// glued to its short option, behind clustered short options (-qc), and long names cut to a prefix.
// --chip is itself a prefix of --chip-start and must still be taken as the exact name, while
// --chip-s can only be the longer one.
TEST(ParseOptions, GnuFormsAndNumbers) {
  struct Case {
    std::vector<std::string_view> args;
    std::uint32_t length;
    std::uint32_t chipStart;
  };
  // 0x100, 0X100 and 256 are the same length, and 0x10 and 16 the same start, so the rows cover
  // decimal and both cases of the hexadecimal prefix.
  const Case cases[] = {
      {{"read", "-c", "27512", "-o", "x", "--length=0x100", "--chip-start", "16"}, 0x100, 16},
      {{"read", "-c27512", "-ox", "--length", "256", "--chip-start=0x10"}, 0x100, 16},
      {{"read", "-qc", "27512", "--output=x", "--length=0X100", "--chip-start=0"}, 0x100, 0},
      {{"read", "--chip=27512", "--out", "x", "--len", "0x100", "--chip-s=16"}, 0x100, 16},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = Parse(c.args);
    // ASSERT, because `kind` may be null after an error and the next line dereferences it. args[1]
    // differs in each row and so tells which spelling failed.
    ASSERT_EQ(parsed.error, "") << c.args[1];
    EXPECT_EQ(parsed.options.kind->name, "27512");
    EXPECT_EQ(parsed.options.output, "x");
    // An optional without a value never equals a number, so this and the next check also prove
    // that the option was stored. The row with --chip-start=0 thus tells a given 0 from an option
    // left out.
    EXPECT_EQ(parsed.options.length, c.length);
    EXPECT_EQ(parsed.options.chipStart, c.chipStart);
  }
}

// With --card emu and no --socket, the socket is filled from -c, with no image file. The kind is
// typed in lower case and must still be found as 2764A.
TEST(ParseOptions, EmulatedCardWithoutSocketHoldsAnErasedChipOfTheKind) {
  const ParsedOptions parsed = Parse({"blank", "-c", "2764a", "--card", "emu", "--seed", "5"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.kind->name, "2764A");
  EXPECT_EQ(parsed.options.card.card, cardsim::CardChoice::Emulated);
  // The next line dereferences the optional, so an empty one has to end the test here.
  ASSERT_TRUE(parsed.options.card.socket);
  EXPECT_EQ(*parsed.options.card.socket, cardsim::ChipKind::k2764A);
  EXPECT_EQ(parsed.options.card.image, "");
  EXPECT_EQ(parsed.options.card.seed, 5u);

  // An explicit --socket wins over -c, and its part after the colon is the image. A socket that
  // differs from -c is no parse error; AddCardNotes reports it once the job has run.
  const ParsedOptions own = Parse({"blank", "-c", "2764", "--car=emu", "--sock", "27256:chip.bin"});
  ASSERT_EQ(own.error, "");
  EXPECT_EQ(*own.options.card.socket, cardsim::ChipKind::k27256);
  EXPECT_EQ(own.options.card.image, "chip.bin");
}

// Covers the words that are not ordinary options with values: --help, the -- separator and a lone
// dash.
TEST(ParseOptions, HelpAndOperands) {
  EXPECT_TRUE(Parse({"--help"}).options.help);
  // The unknown --burn after --help must not keep the help request and its subcommand from being
  // recorded.
  const ParsedOptions help = Parse({"write", "--help", "--burn"});
  EXPECT_TRUE(help.options.help);
  EXPECT_EQ(help.options.command, Subcommand::Write);
  // After -- a word with a leading dash is an operand; without it, -x in the error table is
  // refused as an unknown option.
  const ParsedOptions dash = Parse({"write", "-c", "2764", "--", "-file"});
  ASSERT_EQ(dash.error, "");
  EXPECT_EQ(dash.options.file, "-file");
  // A lone - counts as an operand, not as an option, and may come before the options.
  const ParsedOptions stdinFile = Parse({"verify", "-", "-c", "2764"});
  ASSERT_EQ(stdinFile.error, "");
  EXPECT_EQ(stdinFile.options.file, "-");
}

TEST(ParseOptions, AnErrorIsOneLineWhateverWasTyped) {
  // The line feed and the escape character each become a question mark, while the printable [2J
  // stays. Left as typed, the first would split the error into two lines and the second would
  // start a terminal's clear-screen sequence. The 17 characters compared end inside the word KIND.
  const ParsedOptions parsed = Parse({"write", "-c", "27\n64\x1b[2J", "f"});
  EXPECT_EQ(parsed.error.substr(0, 17), "-c 27?64?[2J: KIN");
}

TEST(ParseOptions, TheDataFileOptions) {
  // Sets nearly all data file options on one line, so that options which must work together are
  // also parsed together. --fill is read as hexadecimal without a prefix, so 5a gives 0x5A, and
  // 255 is the largest record size allowed.
  const ParsedOptions parsed = Parse({"convert", "in.hex", "-", "--format=srec", "--fill=5a", "--split=odd", "--swap",
                                      "--offset=0x100", "--record-size=255", "--hex-segments", "--crlf",
                                      "--allow-overlap", "--file-start=0x08000000"});
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_EQ(o.file, "in.hex");
  EXPECT_EQ(o.output, "-");
  EXPECT_EQ(o.format, FileFormat::Srecord);
  EXPECT_EQ(o.fill, 0x5A);
  EXPECT_EQ(o.split, datafile::Split::Odd);
  // The four flags default to false, so the check fails if any one of them was not set.
  EXPECT_TRUE(o.swap && o.hexSegments && o.crlf && o.allowOverlap);
  EXPECT_EQ(o.offset, 0x100u);
  EXPECT_EQ(o.recordSize, 255u);
  EXPECT_EQ(o.fileStart, 0x08000000u);
  // Both operands may be a dash here; it is --json that makes an OUT of - an error, as two writers
  // would then share standard output.
  const ParsedOptions filter = Parse({"convert", "-", "-"});
  EXPECT_EQ(filter.error, "") << "standard input to standard output is a filter";
}

}  // namespace
}  // namespace q19::q19prog
