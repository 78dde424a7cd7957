// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace q19::cli {
namespace {

// Names that share their starts, as real tables do: "force" and "format", "list" and
// "list-all".
constexpr std::array<Option, 6> kTable = {{
    {1, "force", 'f', "", 1, "replace"},
    {2, "format", 0, "FMT", 1, "the format"},
    {3, "output", 'o', "FILE", 2, "the target"},
    {4, "quiet", 'q', "", 3, "no progress"},
    {5, "list", 0, "N", 2, "a list"},
    {6, "list-all", 0, "", 2, ""},
}};

// The line as "id=value" for an option and "value" for an operand, or "error: ..."
std::string Parsed(std::vector<std::string_view> args) {
  const ParsedLine line = ParseLine({kTable}, args);
  if (!line.error.empty()) return "error: " + line.error;
  std::string text;
  for (const Item& item : line.items) {
    if (!text.empty()) text += " ";
    text += item.option == nullptr ? "[" + std::string(item.value) + "]"
                                   : std::to_string(item.option->id) + "=" + std::string(item.value);
  }
  return text;
}

TEST(ParseLine, GnuForms) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view parsed;
  };
  const Case cases[] = {
      {{"--output=x", "--output", "y", "--output="}, "3=x 3=y 3="},
      {{"-o", "x", "-ox", "-o-", "-o", "-"}, "3=x 3=x 3=- 3=-"},
      {{"-fo", "FILE", "a"}, "1= 3=FILE [a]"},
      {{"-qfoFILE"}, "4= 1= 3=FILE"},
      {{"-oqf"}, "3=qf"},  // the value takes the rest of the bundle
      {{"--out", "x", "--forc", "--form=bin", "--q"}, "3=x 1= 2=bin 4="},
      {{"--list=3", "--list-all", "--list-"}, "5=3 6= 6="},  // an exact name wins over a longer one
      {{"-", "a", "--", "-f", "--", "--output=x"}, "[-] [a] [-f] [--] [--output=x]"},
      {{"", "--output", "--force"}, "[] 3=--force"},  // a value is taken as it stands
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.args), c.parsed) << c.args.front();
}

TEST(ParseLine, UsageErrorsAndTheFirstOneWins) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view parsed;
  };
  const Case cases[] = {
      {{"--force=no"}, "error: --force takes no value"},
      {{"--forc=", "-x"}, "error: --force takes no value"},  // also when shortened
      {{"--fo"}, "error: option '--fo' is ambiguous: --force --format"},
      {{"--li"}, "error: option '--li' is ambiguous: --list --list-all"},
      {{"-o"}, "error: --output needs a value: --output=FILE"},
      {{"-qo"}, "error: --output needs a value: --output=FILE"},
      {{"a", "--list"}, "error: --list needs a value: --list=N"},
      {{"-qx", "--bogus"}, "error: unknown option '-x'"},
      {{"--bogus=1", "-x"}, "error: unknown option '--bogus=1'"},
      {{"---f"}, "error: unknown option '---f'"},
      {{"--=x"}, "error: unknown option '--=x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.args), c.parsed) << c.args.front();
}

TEST(ParseLine, ItemsBeforeAnErrorAreKept) {
  const std::vector<std::string_view> args = {"-f", "a", "--bogus", "-q"};
  const ParsedLine line = ParseLine({kTable}, args);
  EXPECT_EQ(line.error, "unknown option '--bogus'");
  ASSERT_EQ(line.items.size(), 2u);
  EXPECT_EQ(line.items[0].option, &kTable[0]);
  EXPECT_EQ(line.items[1].value, "a");
}

TEST(ParseLine, TablesAreOne) {
  constexpr std::array<Option, 1> more = {{{9, "forward", 'w', "", 1, ""}}};
  const std::vector<std::string_view> args = {"--forw", "-wf", "--for"};
  const ParsedLine line = ParseLine({kTable, more}, args);
  EXPECT_EQ(line.error, "option '--for' is ambiguous: --force --format --forward");
  ASSERT_EQ(line.items.size(), 3u);
  EXPECT_EQ(line.items[0].option, &more[0]);
  EXPECT_EQ(line.items[2].option, &kTable[0]);
}

TEST(HelpLines, FromTheTableInItsScope) {
  EXPECT_EQ(HelpLines(kTable, 1, 20),
            "  -f, --force       replace\n"
            "      --format=FMT  the format\n"
            "  -q, --quiet       no progress\n");
  EXPECT_EQ(HelpLines(kTable, 2, 16),
            "  -o, --output=FILE\n"
            "                the target\n"
            "  -q, --quiet   no progress\n"
            "      --list=N  a list\n");
}

}  // namespace
}  // namespace q19::cli
