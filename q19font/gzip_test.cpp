// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/gzip.h"

#include <gtest/gtest.h>

namespace q19::font {
namespace {

// Compresses texts with Gzip and reads them back with Gunzip, alone, joined and damaged, to hold
// both the contents and the words of the refusals.
TEST(Gzip, RoundTripAndMembersOneAfterTheOther) {
  const std::string a(5000, 'a'), b = "the second member";
  const std::string z = Gzip(a);
  ASSERT_TRUE(LooksLikeGzip(z));
  EXPECT_EQ(Gunzip(z, 1 << 20).bytes, a);
  EXPECT_EQ(Gunzip(z + Gzip(b), 1 << 20).bytes, a + b);
  EXPECT_EQ(Gunzip(Gzip(""), 10).bytes, "");
}

TEST(Gzip, BrokenStreamsSayWhy) {
  const std::string z = Gzip(std::string(100000, 'x'));
  // The first cut falls inside the 8-byte trailer, the second leaves only the 10-byte header. In
  // the last case 0xff after a good header asks for block type 3, which deflate reserves.
  const std::pair<std::string, std::string> cases[] = {
      {z.substr(0, z.size() - 3), "the compressed data ends early"},
      {z.substr(0, 10), "the compressed data ends early"},
      {z + "junk", "bytes after the compressed data"},
      {std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff", 13), "broken compressed data"},
  };
  for (const auto& [bytes, why] : cases) {
    const Gunzipped g = Gunzip(bytes, 1 << 20);
    EXPECT_FALSE(g.bytes) << why;
    EXPECT_EQ(g.error, why);
  }
  // A small file that grows beyond any font is refused, not held.
  EXPECT_EQ(Gunzip(z, 99999).error, "decompresses to more than any font");
}

}  // namespace
}  // namespace q19::font
