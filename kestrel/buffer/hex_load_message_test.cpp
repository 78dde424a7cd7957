// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/buffer/hex_load_message.h"

#include <gtest/gtest.h>

namespace q19::kestrel {
namespace {

// Checks that Loaded gives an empty text and that three faults give their exact wording, which the
// load tests also look for on screen.
TEST(HexLoadMessage, NamesEachFault) {
  EXPECT_EQ(HexLoadMessage(HexLoadOutcome::Loaded), "");
  EXPECT_EQ(HexLoadMessage(HexLoadOutcome::ChecksumError), "Checksum error");
  EXPECT_EQ(HexLoadMessage(HexLoadOutcome::InvalidFormat), "Invalid file format");
  EXPECT_EQ(HexLoadMessage(HexLoadOutcome::DataError), "Data error");
}

}  // namespace
}  // namespace q19::kestrel
