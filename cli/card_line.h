// SPDX-License-Identifier: GPL-3.0-or-later
// The card options' front, one for every program that drives the card: kestrel, cardchk
// and q19prog. The options and their checks are cardsim's; this is how a command line
// reaches them.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cardsim/card_options.h"
#include "cli/option_parser.h"

namespace q19::cli {

// The card options as rows for ParseLine (their help lines stay cardsim's).
std::span<const Option> CardOptionTable();
bool IsCardOption(const Option& option);
// Applies one parsed card option: "" or the error line in the card options' own words.
std::string TakeCardOption(const Item& item, cardsim::CardOptions& card);

// The command line of kestrel and cardchk: each argument whole, as "--name=value".
struct CardProgramLine {
  enum class Action { Run, Help, Version, Fail } action = Action::Run;
  cardsim::CardOptions card;
  bool mono = false;
  std::string error;  // for Fail: one line, in the program's words
};

// --help and -h, --version (where `takesVersion`), --mono and the card options, in the
// order given; `own` gets every other argument and returns "" when it took it, else the
// error line. The card options are checked together at the end.
CardProgramLine ParseCardProgramLine(std::span<const std::string_view> args, bool takesVersion,
                                     const std::function<std::string(std::string_view arg)>& own);

}  // namespace q19::cli
