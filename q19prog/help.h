// SPDX-License-Identifier: GPL-3.0-or-later
// The --help texts: the program's, and one for each subcommand, from the option table.
#pragma once

#include <string>
#include <string_view>

#include "q19prog/options.h"

namespace q19::q19prog {

std::string HelpText(Subcommand command);  // None: the program's
std::string VersionText();
inline constexpr std::string_view kHelpHint = "Try 'q19prog --help' for more information.";

}  // namespace q19::q19prog
