// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/progress_line.h"

#include <gtest/gtest.h>

namespace q19::q19prog {
namespace {

// A line as wide as the terminal would wrap, and its carriage return would redraw only the
// last row, leaving a row behind at every redraw.
TEST(ProgressLine, TheLineFitsTheTerminalItIsDrawnOn) {
  struct Case {
    std::size_t columns;
    std::string line;
  };
  const Case cases[] = {
      {120, "writing   [############------------]  50% 65536/131072 bytes 1000 B/s 1:06 elapsed, 1:06 left"},
      {80, "writing   [#####-----]  50% 65536/131072 bytes 1000 B/s 1:06 elapsed, 1:06 left"},
      {72, "writing    50% 65536/131072 bytes 1000 B/s 1:06 elapsed, 1:06 left"},
      {40, "writing    50% 65536/131072 bytes 1000 "},
  };
  for (const Case& c : cases) {
    const std::string line = ProgressLine::Line("writing", 65536, 131072, 65.536, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    EXPECT_LT(line.size(), std::max<std::size_t>(c.columns, 1)) << c.columns;
  }
}

}  // namespace
}  // namespace q19::q19prog
