// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/card_line.h"

#include <array>

namespace q19::cli {
namespace {

constexpr std::array<Option, 6> kCardOptions = {{
    {0, "card", 0, "hw|emu", ~0u, ""},
    {0, "socket", 0, "KIND[:IMAGE]", ~0u, ""},
    {0, "fault", 0, "NAME", ~0u, ""},
    {0, "seed", 0, "N", ~0u, ""},
    {0, "fast", 0, "", ~0u, ""},
    {0, "trace", 0, "FILE", ~0u, ""},
}};

}  // namespace

std::span<const Option> CardOptionTable() { return kCardOptions; }

bool IsCardOption(const Option& option) {
  return &option >= kCardOptions.data() && &option < kCardOptions.data() + kCardOptions.size();
}

std::string TakeCardOption(const Item& item, cardsim::CardOptions& card) {
  std::string arg = Shown(*item.option);
  if (!item.option->value.empty()) arg += "=" + std::string(item.value);
  const cardsim::OptionParse parsed = cardsim::ParseCardOption(arg, card);
  if (parsed.result == cardsim::OptionResult::Handled) return {};
  return parsed.result == cardsim::OptionResult::Error ? parsed.error : "unknown option '" + arg + "'";
}

CardProgramLine ParseCardProgramLine(std::span<const std::string_view> args, bool takesVersion,
                                     const std::function<std::string(std::string_view arg)>& own) {
  CardProgramLine line;
  const auto fail = [&line](std::string error) {
    line.action = CardProgramLine::Action::Fail;
    line.error = std::move(error);
    return line;
  };
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.action = CardProgramLine::Action::Help;
      return line;
    }
    if (takesVersion && arg == "--version") {
      line.action = CardProgramLine::Action::Version;
      return line;
    }
    if (arg == "--mono") {
      line.mono = true;
      continue;
    }
    const cardsim::OptionParse parsed = cardsim::ParseCardOption(arg, line.card);
    if (parsed.result == cardsim::OptionResult::Error) return fail(parsed.error);
    if (parsed.result == cardsim::OptionResult::Handled) continue;
    if (std::string error = own(arg); !error.empty()) return fail(std::move(error));
  }
  if (std::string error = cardsim::CheckCardOptions(line.card); !error.empty()) return fail(std::move(error));
  return line;
}

}  // namespace q19::cli
