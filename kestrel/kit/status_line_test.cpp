// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/status_line.h"

#include <gtest/gtest.h>

#include "charset/cp866.h"
#include "kestrel/kit/kestrel_test_support.h"

namespace q19::kestrel {
namespace {

using charset::operator""_cp;
using testing::TestKestrel;
using testing::TestSetup;

// The tests draw the row on a test context and compare the screen's cells. This helper builds the
// expected 80 characters on its own, from the fill and the fixed columns, for the comparison of
// whole rows; the colour test looks at single cells instead.
std::string expectedLine(std::string_view chip, std::string_view vpp, std::string_view format,
                         std::string_view file) {
  std::string line(80, '\xB2');
  const std::string bar(std::string("│"_cp));
  auto put = [&](int column, std::string_view text) { line.replace(column - 1, text.size(), text); };
  put(1, "Current:");
  put(9, bar);
  put(10, "Chip=");
  put(15, chip);
  put(22, bar);
  put(23, vpp);
  put(28, bar);
  put(29, format);
  put(32, bar);
  put(33, "File=");
  // Columns 38 to 63 hold 26 characters; the bar goes in at 64.
  put(38, file.substr(0, 26));
  put(64, bar);
  put(65, "Buffer size=");
  put(77, "128");
  put(80, "K");
  return line;
}

TEST(StatusLine, DrawsEveryFieldInItsColumn) {
  TestKestrel k(TestSetup().Chip(Chip8751, cardsim::ChipKind::k8751));
  ShowStatusLine(k.ctx);
  EXPECT_EQ(k.Screen().RowText(25), expectedLine("i8751", "12.5v", "BIN", "?"));

  k.ctx.settings.ChipIndex = Chip271001;
  k.ctx.VppIndex = 2;
  k.ctx.settings.FileFormat = 1;
  // Forty characters from column 38 would reach column 77, so the bar and the buffer size must
  // overwrite the tail.
  const std::string longName = "/home/user/eproms/firmware-version-3.bin";
  k.ctx.settings.SetDataFileName(longName);
  ShowStatusLine(k.ctx);
  EXPECT_EQ(k.Screen().RowText(25), expectedLine("i271001", "25v", "HEX", longName));
}

TEST(StatusLine, UsesTheShellsColours) {
  TestKestrel k;
  ShowStatusLine(k.ctx);
  const auto& s = k.Screen();
  EXPECT_EQ(s.Cell(25, 1).attr, 0x71);   // label
  EXPECT_EQ(s.Cell(25, 9).attr, 0x70);   // separator
  EXPECT_EQ(s.Cell(25, 15).attr, 0x74);  // value
  // Column 21, the last before the bar, has the value colour only if the chip's name fills all
  // seven cells from column 15.
  EXPECT_EQ(s.Cell(25, 22 - 1).attr, 0x74);
  EXPECT_EQ(s.Cell(25, 50), (textui::Cell{0xB2, 0x77}));  // fill
  EXPECT_EQ(s.Cell(25, 80).attr, 0x74);
}

}  // namespace
}  // namespace q19::kestrel
