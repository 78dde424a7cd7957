// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/converter.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "fontconv/test_support.h"

namespace q19::fontconv {
namespace {

using charset::operator""_cp;

// Checks the progress list's line layout and the overwrite question, comparing the collected
// console output byte for byte. Scripted keys stand in for the user, and a temporary folder holds
// the existing file.
TEST(ProgressList, TwentyCodesALineAndANewLineAfterAMessage) {
  Console console(ConsoleEncoding::Cp866);
  ProgressList list(console);
  list.Start();
  for (int code = 0; code < 21; ++code) list.Add(code);
  list.BreakLine();
  list.Add(255);
  std::string expected = "\n";
  // Builds three-digit codes by hand: 7 becomes " 007" and 12 becomes " 012", with no space before
  // the first.
  for (int code = 0; code < 20; ++code) expected += (code ? " 0" : "0") + std::string(code < 10 ? "0" : "") + std::to_string(code);
  // 020 is the 21st code and wraps by itself; 255 gets its own line because of BreakLine.
  expected += "\n020\n255";
  EXPECT_EQ(console.Collected(), expected);
}

struct OverwriteCase {
  std::string keys;
  bool overwrite;
  std::string afterPrompt;
};

TEST(ConfirmOverwrite, AsksForAnExistingFileOnly) {
  testing::TempDir dir;
  const std::string existing = dir.File("old.fnt");
  testing::WriteFile(existing, "x");
  const OverwriteCase cases[] = {
      {"+", true, "+"},
      {"-", false, "-\n"},
      {"xy+", true, "\a\a+"},
      {"", false, "-\n"},     // end of input
      {"ab", false, "\a\a-\n"},
  };
  for (const auto& c : cases) {
    // A fresh console for each case keeps its collected text to a single question and answer.
    Console console(ConsoleEncoding::Cp866);
    ScriptedKeys keys(c.keys);
    Converter cv(kVga16, console, keys);
    EXPECT_EQ(ConfirmOverwrite(cv, existing), c.overwrite) << c.keys;
    EXPECT_EQ(console.Collected(),
              "\n" + testing::Upper(existing) + std::string(" : файл существует. Затереть? {+/-}  \a"_cp) + c.afterPrompt)
        << c.keys;
  }

  Console console(ConsoleEncoding::Cp866);
  ScriptedKeys keys("");
  Converter cv(kVga16, console, keys);
  EXPECT_TRUE(ConfirmOverwrite(cv, dir.File("new.fnt")));
  EXPECT_TRUE(ConfirmOverwrite(cv, dir.Path().string()));  // a folder: its writer reports it
  // With the switch set, the existing file is accepted without a question, as the empty output
  // below confirms for all three calls.
  cv.switches.O = 1;
  EXPECT_TRUE(ConfirmOverwrite(cv, existing));
  EXPECT_EQ(console.Collected(), "");
}

}  // namespace
}  // namespace q19::fontconv
