// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line parser of q19prog and q19font. A program describes its options in one
// table; the parser reads the arguments against it and the help is written from it.
//
// The forms taken are GNU's: "--name=V" and "--name V"; "-xV" and "-x V"; short flags
// bundled, the last letter of a bundle may take a value ("-qfo FILE", "-qfoFILE"); a long
// name may be shortened as long as it names one option only (an exact name always wins);
// "--" ends the options, and "-" is an operand (standard input or output).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace q19::cli {

struct Option {
  std::uint8_t id;          // the program's own name for it, an enum's value
  std::string_view name;    // the long form, without "--"
  char letter;              // the short form, or 0
  std::string_view value;   // the value's name in the help, or "" for a flag
  std::uint32_t scope;      // the program's own bits: where the option applies
  std::string_view help;    // one line, or "" for an option the help leaves out
};

// One element of the command line, in the order given.
struct Item {
  const Option* option = nullptr;  // nullptr for an operand
  std::string_view value;          // the option's value ("" for a flag), or the operand
};

struct ParsedLine {
  std::vector<Item> items;
  std::string error;  // "" when every argument was taken; else one line, no program name
};

// The tables are looked up in order, as one; an option is told by its address in them.
ParsedLine ParseLine(std::initializer_list<std::span<const Option>> tables,
                     std::span<const std::string_view> args);

// A usage error echoes what was typed: its control characters (a line end, an escape that
// would reach the terminal) become '?', so that it stays one harmless line.
std::string OneLine(std::string text);

// "--name", as the messages name an option however it was typed.
std::string Shown(const Option& option);

// The help lines of the options in `table` whose scope has any of the bits of `scope`
// (every option for ~0): "  -o, --output=FILE" then the help, from column `column`.
std::string HelpLines(std::span<const Option> table, std::uint32_t scope, std::size_t column);

}  // namespace q19::cli
