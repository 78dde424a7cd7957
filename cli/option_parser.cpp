// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_parser.h"

namespace q19::cli {
namespace {

class Parser {
 public:
  Parser(std::initializer_list<std::span<const Option>> tables, std::span<const std::string_view> args)
      : tables_(tables), args_(args) {}
  ParsedLine Run();

 private:
  bool Fail(std::string error) {
    line_.error = std::move(error);
    return false;
  }
  const Option* FindLong(std::string_view name);
  const Option* FindShort(char letter) const;
  bool TakeLong(std::string_view arg);
  bool TakeShorts(std::string_view arg);
  bool NextValue(const Option& option, std::string_view& value);

  std::initializer_list<std::span<const Option>> tables_;
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  ParsedLine line_;
};

// The exact name, or the one option whose name starts with `name`; an error otherwise.
const Option* Parser::FindLong(std::string_view name) {
  std::vector<const Option*> starting;
  for (std::span<const Option> table : tables_) {
    for (const Option& option : table) {
      if (option.name == name) return &option;
      if (!name.empty() && option.name.starts_with(name)) starting.push_back(&option);
    }
  }
  if (starting.size() == 1) return starting.front();
  if (starting.size() > 1) {
    std::string error = "option '--" + std::string(name) + "' is ambiguous:";
    for (const Option* option : starting) error += " " + Shown(*option);
    Fail(std::move(error));
  }
  return nullptr;
}

const Option* Parser::FindShort(char letter) const {
  for (std::span<const Option> table : tables_) {
    for (const Option& option : table) {
      if (option.letter != 0 && option.letter == letter) return &option;
    }
  }
  return nullptr;
}

bool Parser::NextValue(const Option& option, std::string_view& value) {
  if (next_ >= args_.size())
    return Fail(Shown(option) + " needs a value: " + Shown(option) + "=" + std::string(option.value));
  value = args_[next_++];
  return true;
}

bool Parser::TakeLong(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  const bool hasValue = eq != arg.npos;
  const std::string_view name = arg.substr(2, hasValue ? eq - 2 : arg.npos);
  const Option* option = FindLong(name);
  if (option == nullptr) return line_.error.empty() ? Fail("unknown option '" + std::string(arg) + "'") : false;
  std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
  if (option->value.empty()) {
    if (hasValue) return Fail(Shown(*option) + " takes no value");
  } else if (!hasValue && !NextValue(*option, value)) {
    return false;
  }
  line_.items.push_back({option, value});
  return true;
}

// "-qc 2764", "-c2764", "-o-": letters, the last of which may take the rest or the next.
bool Parser::TakeShorts(std::string_view arg) {
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const Option* option = FindShort(arg[i]);
    if (option == nullptr) return Fail("unknown option '-" + std::string(1, arg[i]) + "'");
    if (option->value.empty()) {
      line_.items.push_back({option, {}});
      continue;
    }
    std::string_view value = arg.substr(i + 1);
    if (value.empty() && !NextValue(*option, value)) return false;
    line_.items.push_back({option, value});
    return true;
  }
  return true;
}

ParsedLine Parser::Run() {
  bool operandsOnly = false;
  while (next_ < args_.size() && line_.error.empty()) {
    const std::string_view arg = args_[next_++];
    if (operandsOnly || arg == "-" || !arg.starts_with("-")) {
      line_.items.push_back({nullptr, arg});
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg.starts_with("--")) {
      TakeLong(arg);
    } else {
      TakeShorts(arg);
    }
  }
  return std::move(line_);
}

}  // namespace

ParsedLine ParseLine(std::initializer_list<std::span<const Option>> tables,
                     std::span<const std::string_view> args) {
  return Parser(tables, args).Run();
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string Shown(const Option& option) { return "--" + std::string(option.name); }

std::string HelpLines(std::span<const Option> table, std::uint32_t scope, std::size_t column) {
  std::string text;
  for (const Option& option : table) {
    if ((option.scope & scope) == 0 || option.help.empty()) continue;
    std::string left = option.letter != 0 ? std::string("  -") + option.letter + ", " : std::string("      ");
    left += Shown(option);
    if (!option.value.empty()) left += "=" + std::string(option.value);
    if (left.size() < column)
      left.resize(column, ' ');
    else
      left += "\n" + std::string(column, ' ');
    text += left + std::string(option.help) + "\n";
  }
  return text;
}

}  // namespace q19::cli
