// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/card_options.h"

#include <gtest/gtest.h>

namespace q19::cardsim {
namespace {

// Exercises the option parser and the check of the options as a whole. Arguments go one by one
// through ParseCardOption into a CardOptions, and each result says whether the argument was taken,
// belongs to the program or is wrong. CheckCardOptions then judges the collected set, since one
// option may need another that comes later on the command line. The last test holds the help text
// to the option names.
TEST(CardOptions, TakesEveryOptionOfTheContract) {
  CardOptions options;
  for (const char* arg : {"--card=emu", "--socket=2764A:chip.bin", "--fault=no-card",
                          "--fault=stuck-a:3", "--fault=stuck-b:0", "--fault=stuck-c:7",
                          "--fault=vcc-wrong:7F", "--fault=weak:1FFF", "--fault=stuck-cell:0x10",
                          "--seed=42", "--fast", "--trace=run.trace"}) {
    const OptionParse parsed = ParseCardOption(arg, options);
    EXPECT_EQ(parsed.result, OptionResult::Handled) << arg << ": " << parsed.error;
  }
  EXPECT_EQ(options.card, CardChoice::Emulated);
  EXPECT_EQ(options.socket, ChipKind::k2764A);
  EXPECT_EQ(options.image, "chip.bin");
  EXPECT_TRUE(options.faults.noCard);
  // A stuck bit is given by its number and kept as a mask: 3 becomes 1 << 3 = 0x08, 0 becomes 0x01
  // and 7 becomes 0x80.
  EXPECT_EQ(options.faults.stuckA, 0x08);
  EXPECT_EQ(options.faults.stuckB, 0x01);
  EXPECT_EQ(options.faults.stuckC, 0x80);
  EXPECT_EQ(options.faults.vccWrong, 0x7F);
  // Cell addresses are read as hexadecimal with or without 0x, so 0x10 is cell 16, while the seed
  // below is decimal.
  EXPECT_EQ(options.faults.weakCells, std::vector<std::uint32_t>{0x1FFF});
  EXPECT_EQ(options.faults.stuckCells, std::vector<std::uint32_t>{0x10});
  EXPECT_EQ(options.seed, 42u);
  EXPECT_TRUE(options.fast);
  EXPECT_EQ(options.trace, "run.trace");
  EXPECT_EQ(CheckCardOptions(options), "");
}

TEST(CardOptions, LeavesOtherArgumentsToTheProgram) {
  CardOptions options;
  // --cards=emu begins like --card yet must not match it: an option name counts only as a whole.
  for (const char* arg : {"--mono", "--cards=emu", "--printer=lp", "file.bin", "-", "--"}) {
    EXPECT_EQ(ParseCardOption(arg, options).result, OptionResult::NotMine) << arg;
  }
}

TEST(CardOptions, RefusesBadValuesAndKeepsTheOptions) {
  for (const char* arg : {"--card=pci", "--card", "--card=", "--socket=2765", "--socket=2764:",
                          "--socket=", "--fault=stuck-a:8", "--fault=stuck-b", "--fault=vcc-wrong:123",
                          "--fault=weak:xyz", "--fault=weak:200000", "--fault=melted",
                          "--fault=no-card:1", "--seed=-1", "--seed=12a", "--fast=yes", "--trace="}) {
    // Fresh options for each argument, so a value left behind by one refusal is not blamed on the
    // next.
    CardOptions options;
    const OptionParse parsed = ParseCardOption(arg, options);
    EXPECT_EQ(parsed.result, OptionResult::Error) << arg;
    EXPECT_FALSE(parsed.error.empty()) << arg;
    EXPECT_EQ(options.socket, std::nullopt) << arg;
    EXPECT_FALSE(options.faults.Any()) << arg;
  }
}

TEST(CardOptions, ChecksTheOptionsTogether) {
  const auto check = [](std::initializer_list<const char*> args) {
    CardOptions options;
    for (const char* arg : args) EXPECT_EQ(ParseCardOption(arg, options).result, OptionResult::Handled) << arg;
    return CheckCardOptions(options);
  };
  EXPECT_NE(check({"--socket=2716"}), "");  // the real card is the default
  EXPECT_NE(check({"--card=hw", "--fast"}), "");
  EXPECT_EQ(check({"--card=hw", "--trace=t"}), "");
  EXPECT_NE(check({"--card=emu", "--fault=weak:10"}), "");  // no chip
  // A 2716 has 0x800 cells, so 0x7FF is the last address that fits and 0x800 the first past the
  // end.
  EXPECT_NE(check({"--card=emu", "--socket=2716", "--fault=weak:800"}), "");
  EXPECT_EQ(check({"--card=emu", "--socket=2716", "--fault=weak:7FF"}), "");
  CardOptions both;
  EXPECT_EQ(ParseCardOption("--fault=vcc-dead", both).result, OptionResult::Handled);
  // These two faults exclude each other, and the second is refused while parsing, before
  // CheckCardOptions is called.
  EXPECT_EQ(ParseCardOption("--fault=vcc-wrong:7F", both).result, OptionResult::Error);
}

TEST(CardOptions, HelpNamesEveryOption) {
  std::string help;
  for (const std::string& line : CardOptionHelp()) help += line + "\n";
  for (const char* name : {"--card=hw|emu", "--socket=KIND[:IMAGE]", "--fault=NAME", "--seed=N",
                           "--fast", "--trace=FILE", "no-card", "stuck-a:N", "vcc-dead",
                           "vcc-wrong:HH", "weak:ADDR", "8755A"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace q19::cardsim
