// SPDX-License-Identifier: GPL-3.0-or-later
// The words a shell completes for a program, written from its option tables, so that the
// completion script (share/bash-completion/q19prog) never drifts from what the parser takes. The
// program gives them to the script through a query of its own (--completion-words).
//
// One line a fact, words separated by blanks:
//   commands WORD...          the subcommands
//   options COMMAND WORD...   the options of COMMAND ("-" before any subcommand); a long
//                             option that takes a value ends in "="
//   values OPTION WORD...     the values an option takes, under each of its names
//   files OPTION...           the options whose value is a file name
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cli/option_parser.h"

namespace q19::cli {

class CompletionWords {
 public:
  void Commands(std::span<const std::string_view> names);
  // The options of `table` whose scope has any bit of `scope`.
  void Options(std::string_view command, std::initializer_list<std::span<const Option>> tables,
               std::uint32_t scope);
  // Values and file names as the tables tell them: a value named "A|B" takes A or B; one
  // named FILE or OUT is a file name.
  void FromValueNames(std::span<const Option> table);
  void Values(const Option& option, std::initializer_list<std::string_view> values);
  void Values(const Option& option, std::span<const std::string_view> values);

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace q19::cli
