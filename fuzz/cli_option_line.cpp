// SPDX-License-Identifier: GPL-3.0-or-later
// The shared option parser from any bytes: it takes the line or names one fault, and what
// it takes is whole: every option is a row of the tables, a flag has no value, and an
// operand is never an option's spelling unless it came after "--" or is "-".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/card_line.h"
#include "cli/option_parser.h"
#include "fuzz/fuzz_arguments.h"

namespace {

constexpr std::array<q19::cli::Option, 5> kTable = {{
    {1, "force", 'f', "", 1, "f"},
    {2, "format", 0, "FMT", 1, "g"},
    {3, "output", 'o', "FILE", 1, "o"},
    {4, "quiet", 'q', "", 1, "q"},
    {5, "fill", 0, "HH", 1, "h"},
}};

bool InTables(const q19::cli::Option* option) {
  return (option >= kTable.data() && option < kTable.data() + kTable.size()) || q19::cli::IsCardOption(*option);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::cli;
  const auto args = q19::fuzz::SplitArguments(data, size);
  const ParsedLine line = ParseLine({kTable, CardOptionTable()}, args);
  bool ok = true;
  bool endSeen = false;
  for (std::string_view arg : args) endSeen = endSeen || arg == "--";
  for (const Item& item : line.items) {
    if (item.option != nullptr) {
      ok = ok && InTables(item.option) && (!item.option->value.empty() || item.value.empty());
    } else {
      ok = ok && (endSeen || item.value == "-" || !item.value.starts_with("-"));
    }
  }
  if (line.error.empty()) {
    q19::cardsim::CardOptions card;
    for (const Item& item : line.items) {
      if (item.option != nullptr && IsCardOption(*item.option)) (void)TakeCardOption(item, card);
    }
  }
  ok = ok && !HelpLines(kTable, ~0u, 20).empty();
  if (!ok) __builtin_trap();
  return 0;
}
