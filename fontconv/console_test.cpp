// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/console.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"

namespace q19::fontconv {
namespace {

using charset::operator""_cp;

// Checks the console through its collected output, with no stream attached. Program texts must
// follow the encoding, while names and numbers come out the same in both.
TEST(Console, TextsAreCp866OrUtf8AndTypedBytesStayAsTyped) {
  for (const auto encoding : {ConsoleEncoding::Cp866, ConsoleEncoding::Utf8}) {
    Console console(encoding);
    console.LineBreak();
    console.Text("Чтение "_cp);
    console.FileName("dir/шрифт.fnt");  // UTF-8 name bytes pass unchanged
    console.Bell();
    console.Code3(7);
    console.Put(' ');
    console.Number(-300);
    // The escape \a takes no digits, so the 007 behind it is the padded 7 from Code3.
    const std::string tail = "DIR/шрифт.FNT\a007 -300";
    EXPECT_EQ(console.Collected(),
              (encoding == ConsoleEncoding::Utf8 ? "\nЧтение " : std::string("\nЧтение "_cp)) + tail);
  }
}

TEST(Console, EndLineAddsALineBreakOnlyWhereOneIsMissing) {
  Console console(ConsoleEncoding::Cp866);
  console.EndLine();
  EXPECT_EQ(console.Collected(), "");  // nothing written, nothing to end
  console.LineBreak();
  console.Text("box");
  console.EndLine();
  // The second call must add nothing, as the first already left a newline at the end.
  console.EndLine();
  EXPECT_EQ(console.Collected(), "\nbox\n");
}

}  // namespace
}  // namespace q19::fontconv
