// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel's command line: the card options shared with cardchk, the display and the
// printer, --help and --version.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cardsim/card_options.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {

struct CommandLine {
  enum Action { Run, Help, Version, Fail } action = Run;
  cardsim::CardOptions card;
  RunOptions run;
  std::string error;  // for Fail: one line, without the hint
};

// `args` without the program name. Nothing is opened or touched here.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string HelpText();
std::string VersionText();
inline constexpr std::string_view HelpHint = "Try 'kestrel --help' for more information.";

}  // namespace q19::kestrel
