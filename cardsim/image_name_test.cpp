// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/image_name.h"

#include <gtest/gtest.h>

namespace q19::cardsim {
namespace {

TEST(ImageName, TheFirstNumberFieldIsTheChipsNumber) {
  struct Case {
    const char* pattern;
    unsigned number;
    const char* name;
  };
  const Case cases[] = {
      {"chip-%03d.bin", 1, "chip-001.bin"},
      {"chip-%03d.bin", 12, "chip-012.bin"},
      {"chip-%03d.bin", 1234, "chip-1234.bin"},  // the width is a least
      {"chip-%d.bin", 7, "chip-7.bin"},
      {"%d", 3, "3"},
      {"run%d/chip-%d.bin", 2, "run2/chip-%d.bin"},  // only the first field
      {"100%.bin", 5, "100%.bin"},                    // a lone % is text
      {"a%s-%02d", 9, "a%s-09"},                      // other conversions are text
      {"a%3d-%d", 4, "a%3d-4"},                       // a width without 0 is text
      {"a%00d-%d", 4, "a%00d-4"},                     // so is a width of 0
      {"a%021d", 4, "a%021d"},                        // and one wider than 20
      {"a%020d", 4, "a00000000000000000004"},
      {"a%0", 4, "a%0"},
      {"a%05", 4, "a%05"},
      {"same.bin", 2, "same.bin"},
      {"%%d", 6, "%6"},  // no escapes: the second % starts the field
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChipImageName(c.pattern, c.number), c.name) << c.pattern << " chip " << c.number;
    EXPECT_EQ(NumbersChips(c.pattern), ChipImageName(c.pattern, 99999) != c.pattern) << c.pattern;
  }
}

}  // namespace
}  // namespace q19::cardsim
