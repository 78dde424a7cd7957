// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/completion.h"

#include <algorithm>

namespace q19::cli {
namespace {

// "--name" and "-x": each name an option is given by.
std::string Names(const Option& option) {
  std::string names = "--" + std::string(option.name);
  if (option.letter != 0) names += std::string(" -") + option.letter;
  return names;
}

}  // namespace

void CompletionWords::Commands(std::span<const std::string_view> names) {
  text_ += "commands";
  for (std::string_view name : names) text_.append(" ").append(name);
  text_ += "\n";
}

void CompletionWords::Options(std::string_view command, std::initializer_list<std::span<const Option>> tables,
                              std::uint32_t scope) {
  text_.append("options ").append(command);
  for (std::span<const Option> table : tables) {
    for (const Option& option : table) {
      if ((option.scope & scope) == 0) continue;
      text_.append(" --").append(option.name).append(option.value.empty() ? "" : "=");
      if (option.letter != 0) text_.append(" -").push_back(option.letter);
    }
  }
  text_ += "\n";
}

void CompletionWords::FromValueNames(std::span<const Option> table) {
  for (const Option& option : table) {
    const std::string_view value = option.value;
    if (value == "FILE" || value == "OUT") {
      text_ += "files " + Names(option) + "\n";
    } else if (value.find('|') != std::string_view::npos && value.find_first_of("[:") == std::string_view::npos) {
      std::string words;
      for (std::size_t at = 0; at <= value.size();) {
        const std::size_t bar = std::min(value.find('|', at), value.size());
        words.append(" ").append(value.substr(at, bar - at));
        at = bar + 1;
      }
      text_ += "values --" + std::string(option.name) + words + "\n";
      if (option.letter != 0) text_ += std::string("values -") + option.letter + words + "\n";
    }
  }
}

void CompletionWords::Values(const Option& option, std::initializer_list<std::string_view> values) {
  Values(option, std::span<const std::string_view>(values.begin(), values.size()));
}

void CompletionWords::Values(const Option& option, std::span<const std::string_view> values) {
  std::string words;
  for (std::string_view value : values) words.append(" ").append(value);
  text_ += "values --" + std::string(option.name) + words + "\n";
  if (option.letter != 0) text_ += std::string("values -") + option.letter + words + "\n";
}

}  // namespace q19::cli
