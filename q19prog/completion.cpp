// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/completion.h"

#include <span>
#include <string_view>
#include <vector>

#include "chipio/chip_types.h"
#include "cli/card_line.h"
#include "cli/completion.h"
#include "q19prog/option_table.h"
#include "q19prog/options.h"

namespace q19::q19prog {
namespace {

// Searches the table row by row and gives null when no row carries the id, so callers test the
// pointer before they add values for it.
const cli::Option* Row(OptionId id) {
  for (const cli::Option& option : OptionTable())
    if (IdOf(option) == id) return &option;
  return nullptr;
}

}  // namespace

// The Read-to-Batch loops run twice, first for the names and then for each name's options. They
// count through the enumerators, so a subcommand placed outside that span would be missed by both.
std::string CompletionWords() {
  cli::CompletionWords words;
  std::vector<std::string_view> commands;
  for (auto c = static_cast<unsigned>(Subcommand::Read); c <= static_cast<unsigned>(Subcommand::Batch); ++c)
    commands.push_back(SubcommandName(static_cast<Subcommand>(c)));
  words.Commands(commands);

  // These two are built here by hand rather than looked up, with every bit of the command mask set
  // so that the ~0u filter below matches them.
  const cli::Option help{0, "help", 'h', "", ~0u, ""}, version{0, "version", 0, "", ~0u, ""};
  const cli::Option before[] = {help, version};
  words.Options("-", {before}, ~0u);
  for (auto c = static_cast<unsigned>(Subcommand::Read); c <= static_cast<unsigned>(Subcommand::Batch); ++c) {
    const auto command = static_cast<Subcommand>(c);
    // The card's own options are offered just for subcommands whose bit is in kChipJobs.
    if ((Bit(command) & kChipJobs) != 0) {
      words.Options(SubcommandName(command), {OptionTable(), cli::CardOptionTable()}, Bit(command));
    } else {
      words.Options(SubcommandName(command), {OptionTable()}, Bit(command));
    }
  }

  std::vector<std::string_view> kinds;
  for (const chipio::ChipKind& kind : chipio::ChipKindTable) kinds.push_back(kind.name);
  if (const cli::Option* chip = Row(OptionId::Chip)) words.Values(*chip, kinds);
  // The card's table is searched by option name, since Row looks through q19prog's own table.
  for (const cli::Option& card : cli::CardOptionTable())
    if (card.name == "socket") words.Values(card, kinds);
  std::vector<std::string_view> formats;
  for (FileFormat f : {FileFormat::Auto, FileFormat::Binary, FileFormat::IntelHex, FileFormat::Srecord})
    formats.push_back(FormatName(f));
  if (const cli::Option* format = Row(OptionId::Format)) words.Values(*format, formats);
  if (const cli::Option* split = Row(OptionId::Split)) words.Values(*split, {"even", "odd"});
  words.FromValueNames(OptionTable());
  words.FromValueNames(cli::CardOptionTable());
  return words.Text();
}

}  // namespace q19::q19prog
