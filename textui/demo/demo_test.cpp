// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/demo/demo.h"

#include <gtest/gtest.h>

namespace q19::textui::demo {
namespace {

TEST(Demo, RunsEveryCommandAndEndsOnQuit) {
  for (bool colour : {true, false}) {
    HeadlessConsole console(colour);
    ScriptedKeyboard& k = console.scriptedKeyboard();
    k.type("1  ");        // windows, moved, closed
    k.type("2abc\r ");    // line editor
    k.type("3x ");        // progress bar, stopped by a key that is waiting
    k.type("4y ");        // scrolling list, likewise
    k.type("51");         // explode on
    k.type("1  q");       // exploding windows, then quit
    EXPECT_EQ(runDemo(console), 0);
    EXPECT_EQ(k.readsPastEnd(), 0) << "colour " << colour;
    EXPECT_EQ(k.pending(), 0u);
    EXPECT_NE(console.screen().dumpText().find("Goodbye from textui"), std::string::npos);
    EXPECT_GT(console.virtualClock().TotalDelayMs(), 0);
  }
}

TEST(Demo, EndsWhenTheConsoleIsAskedTo) {
  HeadlessConsole console;
  console.scriptedKeyboard().type("1");
  console.requestTermination();  // keys now give Esc: the script is left alone
  EXPECT_EQ(runDemo(console), 0);
  EXPECT_EQ(console.scriptedKeyboard().pending(), 1u);
  // A loop that throws waiting keys away ends too.
  console.keyboard().flush();
  EXPECT_TRUE(console.keyboard().keyPressed());
}

}  // namespace
}  // namespace q19::textui::demo
