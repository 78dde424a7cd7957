// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/console.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"

namespace q19::fontconv {
namespace {

using charset::operator""_cp;

TEST(Console, TextsAreCp866OrUtf8AndTypedBytesStayAsTyped) {
  for (const auto encoding : {ConsoleEncoding::Cp866, ConsoleEncoding::Utf8}) {
    Console console(encoding);
    console.lineBreak();
    console.text("Чтение "_cp);
    console.fileName("dir/шрифт.fnt");  // UTF-8 name bytes pass unchanged
    console.bell();
    console.code3(7);
    console.put(' ');
    console.number(-300);
    const std::string tail = "DIR/шрифт.FNT\a007 -300";
    EXPECT_EQ(console.collected(),
              (encoding == ConsoleEncoding::Utf8 ? "\nЧтение " : std::string("\nЧтение "_cp)) + tail);
  }
}

TEST(Console, EndLineAddsALineBreakOnlyWhereOneIsMissing) {
  Console console(ConsoleEncoding::Cp866);
  console.endLine();
  EXPECT_EQ(console.collected(), "");  // nothing written, nothing to end
  console.lineBreak();
  console.text("box");
  console.endLine();
  console.endLine();
  EXPECT_EQ(console.collected(), "\nbox\n");
}

}  // namespace
}  // namespace q19::fontconv
