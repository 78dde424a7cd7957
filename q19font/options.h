// SPDX-License-Identifier: GPL-3.0-or-later
// q19font's command line: a subcommand, then options and paths in any order, GNU style.
// Parsed by the shared parser (cli/): "--" ends the options; "-" is standard input or output;
// a number takes decimal or 0x.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "q19font/font.h"

namespace q19::font {

enum class Command { Convert, Show, Info, Help, Version };

struct Options {
  Command command = Command::Help;
  std::vector<std::string> inputs;
  std::string output;               // convert: the target, "-" for standard output
  Format to = Format::Psf;          // convert: the target's format
  bool gzip = false;                // convert: the target compressed (its name ends in .gz)
  std::optional<int> height;        // --height=16|14|8
  std::optional<Cell> size;         // --size=WxH: the cell of an outline font
  bool psf2 = false;                // --psf2
  bool unicodeTable = false;        // --unicode=PAGE, or a .psfu target: a PSF with a table
  std::string codePage = "cp866";   // --codepage=PAGE (or --unicode=PAGE)
  std::optional<std::string> layout;  // --layout=PAGE
  bool force = false;               // --force
  std::pair<std::uint32_t, std::uint32_t> range{0, 0x10FFFF};  // show --range=A-B
  std::string png;                  // show --png=OUT
  std::optional<int> scale;         // show --scale=N
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // the usage error, for "q19font: ERROR"
};

ParsedOptions ParseOptions(std::span<const std::string> args);

// The format a target's name tells by its extension (after a .gz, which sets `gzip`; .psfu
// sets `table`).
std::optional<Format> FormatOfName(const std::string& name, bool& gzip, bool& table);

// "psf", "bdf", "laserjet" (or "lj"), "text" (or "txt"), "screen" (or "raw").
std::optional<Format> FormatOfWord(const std::string& word);

// The --help text; its option lines are the parser's own table.
std::string HelpText();

// q19font --completion-words: the lines of cli::CompletionWords, from the parser's table.
std::string CompletionWords();

}  // namespace q19::font
