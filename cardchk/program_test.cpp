// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/program.h"

#include <gtest/gtest.h>

#include <vector>

namespace q19::cardchk {
namespace {

// Checks the command-line parser and the help text without opening a card or a terminal. A table
// runs argument lists through ParseCommandLine and compares action and error, and the second test
// searches the text that HelpText builds. Help wins over a later unknown argument, and --fast is
// refused without the emulated card.
TEST(CardchkCommandLine, TakesTheCardOptionsMonoAndHelp) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLine::Action action;
    std::string_view errorPart;
  };
  const Case cases[] = {
      {{}, CommandLine::Run, ""},
      {{"--card=emu", "--fault=vcc-wrong:7F", "--fast", "--mono"}, CommandLine::Run, ""},
      {{"--card=emu", "--help", "--bogus"}, CommandLine::Help, ""},
      {{"--bogus"}, CommandLine::Fail, "unknown argument --bogus"},
      {{"--fault=stuck-c:9", "--card=emu"}, CommandLine::Fail, "--fault=stuck-c:9"},
      {{"--fast"}, CommandLine::Fail, "--fast"},  // the real card has real time only
      {{"chip.bin"}, CommandLine::Fail, "chip.bin"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << (c.args.empty() ? "(none)" : c.args[0]);
    // An empty errorPart is found at position 0, so this passes for the Run and Help rows whatever
    // the text; only the Fail rows test the message.
    EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line";
  }
  const CommandLine emu = ParseCommandLine(cases[1].args);
  EXPECT_TRUE(emu.mono);
  EXPECT_TRUE(emu.card.fast);
  EXPECT_EQ(emu.card.card, cardsim::CardChoice::Emulated);
  EXPECT_EQ(emu.card.faults.vccWrong, 0x7F);
}

TEST(CardchkCommandLine, HelpNamesTheProgramAndEveryOption) {
  const std::string help = HelpText("cardchk-ru");
  // With the search limited to position 0, rfind works as a starts-with test.
  EXPECT_EQ(help.rfind("usage: cardchk-ru", 0), 0u);
  for (const char* option : {"--card=", "--socket=", "--fault=", "--seed=", "--fast", "--trace=", "--mono", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace q19::cardchk
