// SPDX-License-Identifier: GPL-3.0-or-later
// The program around the sequence: the command line, the card, the terminal, and the
// order in which they are given back.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cardchk/texts.h"
#include "cardsim/card_options.h"

namespace q19::cardchk {

struct CommandLine {
  enum Action { Run, Help, Fail } action = Run;
  cardsim::CardOptions card;
  bool mono = false;
  std::string error;  // for Fail: one line
};

CommandLine ParseCommandLine(std::span<const std::string_view> args);
std::string HelpText(std::string_view program);

// The whole program: returns the exit status. Errors before the screen starts (a bad
// option, no card) are one line on standard error and status 1; every run of the self-test
// itself ends with status 0, the card reset and the terminal given back.
int RunProgram(std::span<const std::string_view> args, std::string_view program, const Texts& texts);

}  // namespace q19::cardchk
