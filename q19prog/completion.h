// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog --completion-words: what the shell completes, from the option table itself.
#pragma once

#include <string>

namespace q19::q19prog {

// The lines of cli::CompletionWords: subcommands, each one's options, the chip kinds, the
// formats and the other values an option takes, and the options that name files.
std::string CompletionWords();

}  // namespace q19::q19prog
