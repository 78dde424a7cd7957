// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/ppi8255.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace q19::cardsim {
namespace {

// Checks the 8255 model from the processor side with a table of register writes ending in one
// read, and from the pin side with the drive masks. Each table row runs on a newly constructed
// chip, so its writes start from the all-input state with the latches at 0. The expected byte
// takes latch bits where the port drives and outside bits elsewhere.
constexpr unsigned A = Ppi8255::kPortA, B = Ppi8255::kPortB, C = Ppi8255::kPortC,
                   W = Ppi8255::kControl;

struct Case {
  const char* name;
  std::vector<std::pair<unsigned, std::uint8_t>> writes;  // offset, value
  unsigned readOffset;
  std::uint8_t external;  // what the outside drives on the read port's pins
  // Mode 0x88 drives only the lower half of C, so latch 0x34 and outside 0x8C give 0x04 | 0x80 =
  // 0x84.
  std::uint8_t expected;
};

// 0x8C outside against latches that hold other bits: a missing direction mask shows.
const Case kCases[] = {
    {"reset: A is an input", {}, A, 0x8C, 0x8C},
    {"reset: C is an input", {}, C, 0x8C, 0x8C},
    {"output port reads its latch", {{W, 0x80}, {A, 0x34}}, A, 0x8C, 0x34},
    {"mode 0x82: B reads its pins", {{W, 0x82}, {B, 0x34}}, B, 0x8C, 0x8C},
    {"mode 0x82: C is an output", {{W, 0x82}, {C, 0x34}}, C, 0x8C, 0x34},
    {"C upper in, lower out", {{W, 0x88}, {C, 0x34}}, C, 0x8C, 0x84},
    {"C lower in, upper out", {{W, 0x81}, {C, 0x34}}, C, 0x8C, 0x3C},
    {"mode word clears A", {{W, 0x80}, {A, 0xFF}, {W, 0x80}}, A, 0x8C, 0x00},
    {"mode word clears B", {{W, 0x80}, {B, 0xFF}, {W, 0x80}}, B, 0x8C, 0x00},
    {"mode word clears C", {{W, 0x80}, {C, 0xFF}, {W, 0x82}}, C, 0x8C, 0x00},
    {"bit set", {{W, 0x80}, {C, 0x30}, {W, 0x07}, {W, 0x0F}}, C, 0x8C, 0xB8},
    {"bit reset", {{W, 0x80}, {C, 0xFF}, {W, 0x06}, {W, 0x00}}, C, 0x8C, 0xF6},
    {"bit set/reset keeps the directions", {{W, 0x88}, {C, 0x00}, {W, 0x0F}, {W, 0x01}}, C, 0x8C,
     0x81},
    {"an input port written keeps reading its pins", {{W, 0x9B}, {A, 0x55}}, A, 0x8C, 0x8C},
    {"the control register does not read", {{W, 0x80}}, W, 0x8C, 0xFF},
};

TEST(Ppi8255, ModeWordsBitSetResetAndReads) {
  for (const Case& c : kCases) {
    Ppi8255 ppi;
    for (auto [offset, value] : c.writes) ppi.Write(offset, value);
    EXPECT_EQ(ppi.Read(c.readOffset, c.external), c.expected) << c.name;
  }
}

TEST(Ppi8255, PinSideShowsWhatEachPortDrives) {
  Ppi8255 ppi;
  // The or of the three masks is 0 only if no port drives a bit after construction.
  EXPECT_EQ(ppi.DriveMask(A) | ppi.DriveMask(B) | ppi.DriveMask(C), 0x00);
  ppi.Write(W, 0x89);  // A out, B out, C in
  EXPECT_EQ(ppi.DriveMask(A), 0xFF);
  EXPECT_EQ(ppi.DriveMask(B), 0xFF);
  EXPECT_EQ(ppi.DriveMask(C), 0x00);
  ppi.Write(W, 0x82);
  EXPECT_EQ(ppi.DriveMask(B), 0x00);
  EXPECT_EQ(ppi.DriveMask(C), 0xFF);
  // Mode 0x82 is in force here, so a Reset that left the mode word alone would fail the next
  // check.
  ppi.Reset();
  EXPECT_EQ(ppi.ModeWord(), 0x9B);
}

}  // namespace
}  // namespace q19::cardsim
