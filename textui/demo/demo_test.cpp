// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/demo/demo.h"

#include <gtest/gtest.h>

namespace q19::textui::demo {
namespace {

TEST(Demo, RunsEveryCommandAndEndsOnQuit) {
  for (bool colour : {true, false}) {
    HeadlessConsole console(colour);
    ScriptedKeyboard& k = console.ScriptedKeyboard();
    k.Type("1  ");        // windows, moved, closed
    k.Type("2abc\r ");    // line editor
    k.Type("3x ");        // progress bar, stopped by a key that is waiting
    k.Type("4y ");        // scrolling list, likewise
    k.Type("51");         // explode on
    k.Type("1  q");       // exploding windows, then quit
    EXPECT_EQ(RunDemo(console), 0);
    EXPECT_EQ(k.ReadsPastEnd(), 0) << "colour " << colour;
    EXPECT_EQ(k.Pending(), 0u);
    EXPECT_NE(console.Screen().DumpText().find("Goodbye from textui"), std::string::npos);
    EXPECT_GT(console.VirtualClock().TotalDelayMs(), 0);
  }
}

TEST(Demo, EndsWhenTheConsoleIsAskedTo) {
  HeadlessConsole console;
  console.ScriptedKeyboard().Type("1");
  console.RequestTermination();  // keys now give Esc: the script is left alone
  EXPECT_EQ(RunDemo(console), 0);
  EXPECT_EQ(console.ScriptedKeyboard().Pending(), 1u);
  // A loop that throws waiting keys away ends too.
  console.Keyboard().Flush();
  EXPECT_TRUE(console.Keyboard().KeyPressed());
}

}  // namespace
}  // namespace q19::textui::demo
