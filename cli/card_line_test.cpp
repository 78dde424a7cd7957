// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/card_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace q19::cli {
namespace {

using Action = CardProgramLine::Action;

TEST(ParseCardProgramLine, InTheOrderGiven) {
  struct Case {
    std::vector<std::string_view> args;
    bool takesVersion;
    Action action;
    std::string_view error;
  };
  const Case cases[] = {
      {{"--card=emu", "--mono", "--own"}, true, Action::Run, ""},
      {{"--bad", "--help"}, true, Action::Fail, "not mine: --bad"},
      {{"--help", "--bad"}, true, Action::Help, ""},
      {{"-h"}, false, Action::Help, ""},
      {{"--version", "--bad"}, true, Action::Version, ""},
      {{"--version"}, false, Action::Fail, "not mine: --version"},
      {{"--card=usb", "--help"}, true, Action::Fail, "--card is hw or emu"},
      {{"--fast"}, true, Action::Fail, "--fast works only with the emulated card: add --card=emu"},
      {{"--card", "emu"}, true, Action::Fail, "--card needs a value: --card=..."},  // each argument whole
      {{"--mono=1"}, true, Action::Fail, "not mine: --mono=1"},
  };
  for (const Case& c : cases) {
    const auto own = [](std::string_view arg) -> std::string {
      return arg == "--own" ? "" : "not mine: " + std::string(arg);
    };
    const CardProgramLine line = ParseCardProgramLine(c.args, c.takesVersion, own);
    EXPECT_EQ(line.action, c.action) << c.args.front();
    EXPECT_EQ(line.error, c.error) << c.args.front();
  }
  const auto none = [](std::string_view) { return std::string("no"); };
  const std::vector<std::string_view> args = {"--mono", "--card=emu", "--socket=2764:x.bin", "--fast"};
  const CardProgramLine line = ParseCardProgramLine(args, false, none);
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_TRUE(line.mono && line.card.fast);
  EXPECT_EQ(line.card.card, cardsim::CardChoice::Emulated);
  EXPECT_EQ(line.card.image, "x.bin");
}

TEST(CardOptionTable, TheSharedParserTakesEveryForm) {
  const std::vector<std::string_view> args = {"--card", "emu", "--sock=27256", "--fault", "stuck-a:3", "--fa"};
  const ParsedLine line = ParseLine({CardOptionTable()}, args);
  EXPECT_EQ(line.error, "option '--fa' is ambiguous: --fault --fast");
  cardsim::CardOptions card;
  for (const Item& item : line.items) {
    ASSERT_TRUE(item.option != nullptr && IsCardOption(*item.option));
    EXPECT_EQ(TakeCardOption(item, card), "");
  }
  EXPECT_EQ(card.card, cardsim::CardChoice::Emulated);
  EXPECT_EQ(card.socket, cardsim::ChipKind::k27256);
  EXPECT_EQ(card.faults.stuckA, 0x08);
  const std::vector<std::string_view> bad = {"--seed=x"};
  const ParsedLine badLine = ParseLine({CardOptionTable()}, bad);
  ASSERT_EQ(badLine.items.size(), 1u);
  EXPECT_EQ(TakeCardOption(badLine.items[0], card), "--seed=x: N is a decimal number");
  EXPECT_FALSE(IsCardOption(Option{0, "card", 0, "hw|emu", ~0u, ""}));
}

TEST(CardOptionTable, RowsAndTheCardOptionsAgree) {
  // Every option the card's help names is a row, and every row is the card's.
  std::vector<std::string> helped;
  for (const std::string& line : cardsim::CardOptionHelp()) {
    if (line.starts_with("  --")) helped.push_back(line.substr(4, line.find_first_of("= ", 4) - 4));
  }
  std::vector<std::string> rows;
  for (const Option& option : CardOptionTable()) {
    rows.emplace_back(option.name);
    cardsim::CardOptions card;
    const std::string arg = Shown(option) + (option.value.empty() ? "" : "=x");
    EXPECT_NE(cardsim::ParseCardOption(arg, card).result, cardsim::OptionResult::NotMine) << arg;
  }
  EXPECT_EQ(rows, helped);
}

}  // namespace
}  // namespace q19::cli
