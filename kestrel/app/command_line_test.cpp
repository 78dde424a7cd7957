// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace q19::kestrel {
namespace {

// Runs the parser on literal argument lists and checks the action, the stored options and the
// exact error text. The lists leave out the program name, as the parser expects. Accepted lines,
// help and version, and failures each have a test, and the failures run from a table through one
// loop.
CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CommandLine, TakesTheCardDisplayAndPrinterOptions) {
  const CommandLine line = Parse({"--card=emu", "--socket=27256:demo.bin", "--fast", "--mono", "--printer=lp:office"});
  ASSERT_EQ(line.action, CommandLine::Run) << line.error;
  EXPECT_EQ(line.card.card, cardsim::CardChoice::Emulated);
  EXPECT_EQ(line.card.image, "demo.bin");
  EXPECT_TRUE(line.card.fast);
  EXPECT_TRUE(line.run.mono);
  EXPECT_EQ(line.run.printerDestination, "lp:office");
  // No arguments at all is a valid run, not a request for help.
  EXPECT_EQ(Parse({}).action, CommandLine::Run);
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  // The unknown option after `--help` must not turn the result into a failure.
  EXPECT_EQ(Parse({"--mono", "--help", "--bogus"}).action, CommandLine::Help);
  EXPECT_EQ(Parse({"--version"}).action, CommandLine::Version);
  EXPECT_NE(HelpText().find("--printer=DEST"), std::string::npos);
  // This line comes from the shared card options, so it shows that their help is joined to
  // kestrel's own.
  EXPECT_NE(HelpText().find("--socket=KIND[:IMAGE]"), std::string::npos);
}

TEST(CommandLine, EveryWrongArgumentFailsWithOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // The last two messages come from the shared parser, which shows that its errors get the
  // `kestrel: ` prefix too.
  const Case cases[] = {
      {{"--bogus"}, "kestrel: unknown option '--bogus'"},
      {{"KESTREL.CFG"}, "kestrel: unknown option 'KESTREL.CFG'"},
      {{"--mono=yes"}, "kestrel: --mono takes no value"},
      {{"--printer="}, "kestrel: --printer needs a value: --printer=DEST"},
      {{"--printer=lp:"}, "kestrel: --printer=lp: needs a queue: --printer=lp:QUEUE"},
      {{"--printer"}, "kestrel: --printer needs a value: --printer=DEST"},
      {{"--card=usb"}, "kestrel: --card is hw or emu"},
      {{"--fast"}, "kestrel: --fast works only with the emulated card: add --card=emu"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    // The failure message prints the first argument, so each case in the table needs at least one.
    EXPECT_EQ(line.action, CommandLine::Fail) << c.args[0];
    EXPECT_EQ(line.error, c.error) << c.args[0];
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace q19::kestrel
