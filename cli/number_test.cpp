// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/number.h"

#include <gtest/gtest.h>

namespace q19::cli {
namespace {

TEST(ParseNumber, DecimalOrHex) {
  EXPECT_EQ(ParseNumber("0"), 0u);
  EXPECT_EQ(ParseNumber("4096"), 4096u);
  EXPECT_EQ(ParseNumber("0x1000"), 0x1000u);
  EXPECT_EQ(ParseNumber("0xFFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseNumber("4294967296"), std::nullopt);
  EXPECT_EQ(ParseNumber("0x"), std::nullopt);
  EXPECT_EQ(ParseNumber("1000h"), std::nullopt);
  EXPECT_EQ(ParseNumber("+5"), std::nullopt);
  EXPECT_EQ(ParseNumber(""), std::nullopt);
}

}  // namespace
}  // namespace q19::cli
