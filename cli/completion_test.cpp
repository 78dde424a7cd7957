// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/completion.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace q19::cli {
namespace {

constexpr std::array<Option, 5> kTable = {{
    {0, "output", 'o', "FILE", 1, "the target"},
    {1, "card", 0, "hw|emu", 1 | 2, "the card"},
    {2, "sum", 0, "ADDR:KIND[:le|be]", 2, "a checksum"},  // not a list of words
    {3, "quiet", 'q', "", 1 | 2, "say less"},
    {4, "png", 0, "OUT", 2, "a picture"},
}};

TEST(CompletionWords, EachFactOnItsLine) {
  CompletionWords words;
  const std::string_view commands[] = {"read", "show"};
  words.Commands(commands);
  words.Options("read", {kTable}, 1);
  words.Options("show", {kTable}, 2);
  words.FromValueNames(kTable);
  words.Values(kTable[0], {"a.bin", "b.bin"});
  EXPECT_EQ(words.Text(),
            "commands read show\n"
            "options read --output= -o --card= --quiet -q\n"
            "options show --card= --sum= --quiet -q --png=\n"
            "files --output -o\n"
            "values --card hw emu\n"
            "files --png\n"
            "values --output a.bin b.bin\n"
            "values -o a.bin b.bin\n");
}

}  // namespace
}  // namespace q19::cli
