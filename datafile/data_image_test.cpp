// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_image.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;
using testing::Pattern;

using testing::Bytes;
using testing::Runs;

TEST(DataImage, KeepsBytesAtTheirAddressesWithGapsBetween) {
  DataImage image;
  EXPECT_TRUE(image.empty());
  EXPECT_FALSE(image.Put(0x08000000, Bytes{1, 2, 3}));
  EXPECT_FALSE(image.Put(0x10, Bytes{9}));
  EXPECT_EQ(image.size(), 4u);
  EXPECT_EQ(image.At(0x08000001), 2);
  EXPECT_EQ(image.At(0x08000003), std::nullopt);
  EXPECT_EQ(image.At(0x0F), std::nullopt);
  EXPECT_EQ(image.Lowest(), 0x10u);
  EXPECT_EQ(image.Highest(), 0x08000002u);
  EXPECT_EQ(image.Ranges(), (std::vector<AddressRange>{{0x10, 0x10}, {0x08000000, 0x08000002}}));
}

TEST(DataImage, RunsJoinAcrossPagesAndAcrossStoresInAnyOrder) {
  DataImage image;
  const Bytes bytes = Pattern(0x300);
  image.Put(0x180, std::span(bytes).subspan(0x180));  // the later half first
  image.Put(0, std::span(bytes).first(0x180));
  EXPECT_EQ(Contents(image), (Runs{{0, bytes}}));
  EXPECT_EQ(image.size(), 0x300u);
}

TEST(DataImage, StoresInAnyOrderGiveTheSameImage) {
  // Stores that touch, bridge, cover and cross the 64 KiB blocks the bytes are kept in, each
  // sequence against the same bytes stored at once: equal images, runs joined, bytes counted once.
  const Bytes bytes = Pattern(0x30000);
  const auto part = [&](std::uint32_t from, std::uint32_t to) {
    return testing::Run{from, Bytes(bytes.begin() + from, bytes.begin() + to)};
  };
  struct Case {
    const char* what;
    std::vector<testing::Run> stores;
    std::uint32_t first, end;  // what they hold together
  };
  const Case cases[] = {
      {"one byte after another", {part(0x10, 0x11), part(0x11, 0x12), part(0x12, 0x13)}, 0x10, 0x13},
      {"a store that bridges two", {part(0x10, 0x20), part(0x30, 0x40), part(0x20, 0x30)}, 0x10, 0x40},
      {"a store that covers two and their gap", {part(0x18, 0x20), part(0x30, 0x38), part(0x10, 0x40)}, 0x10, 0x40},
      {"backwards across a block's end", {part(0xFFF0, 0x10010), part(0xFFE0, 0xFFF0)}, 0xFFE0, 0x10010},
      {"through three blocks, over what is there",
       {part(0xFF80, 0x10000), part(0x20000, 0x20100), part(0x100, 0x20080), part(0x80, 0x100)},
       0x80,
       0x20100},
      {"a whole block in records", {}, 0x10000, 0x20000},
      {"one byte after another over a block's end",
       {part(0xFFFE, 0xFFFF), part(0xFFFF, 0x10000), part(0x10000, 0x10001)},
       0xFFFE,
       0x10001},
      {"in order, the second across a block's end", {part(0xFFE0, 0xFFF8), part(0xFFF8, 0x10008)}, 0xFFE0, 0x10008},
  };
  for (const Case& c : cases) {
    DataImage image;
    std::vector<testing::Run> stores = c.stores;
    if (stores.empty()) {
      for (std::uint32_t a = c.first; a < c.end; a += 16) stores.push_back(part(a, a + 16));
    }
    for (const testing::Run& store : stores) EXPECT_FALSE(image.Put(store.start, store.bytes)) << c.what;
    const testing::Run whole = part(c.first, c.end);
    EXPECT_EQ(image, ImageOf({whole})) << c.what;
    EXPECT_EQ(Contents(image), (Runs{{whole.start, whole.bytes}})) << c.what;
    EXPECT_EQ(image.size(), c.end - c.first) << c.what;
    EXPECT_EQ(image.Ranges(), (std::vector<AddressRange>{{c.first, c.end - 1}})) << c.what;
  }
}

TEST(DataImage, AClashAfterAGapKeepsTheGapsBytes) {
  DataImage image = ImageOf({{0x10, {1, 2}}, {0x20, {3}}});
  const auto clash = image.Put(0x11, Bytes(0x10, 9));  // 0x11 differs at once
  ASSERT_TRUE(clash);
  EXPECT_EQ(*clash, (Overlap{0x11, 2, 9}));
  EXPECT_EQ(image.size(), 3u);
  const Bytes later = {2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 5};  // 0x11 .. 0x21
  const auto second = image.Put(0x11, later);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (Overlap{0x20, 3, 4}));
  Bytes stored = {1, 2};
  stored.insert(stored.end(), 14, 7);
  stored.push_back(3);
  EXPECT_EQ(Contents(image), (Runs{{0x10, stored}}));
  EXPECT_EQ(image.size(), stored.size());
}

TEST(DataImage, TheSameValueTwiceIsNoClash) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  EXPECT_FALSE(image.Put(0x101, Bytes{2, 3, 4}));
  EXPECT_EQ(image.size(), 4u);
  EXPECT_EQ(image.At(0x103), 4);
}

TEST(DataImage, ADifferentValueIsAClashWithTheAddressAndBothValues) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  const auto clash = image.Put(0xFF, Bytes{0xAA, 1, 0x55, 0x66});
  ASSERT_TRUE(clash);
  EXPECT_EQ(*clash, (Overlap{0x101, 2, 0x55}));
  // The bytes before the clash are stored, it and the rest are not.
  EXPECT_EQ(Contents(image), (Runs{{0xFF, {0xAA, 1, 2, 3}}}));
}

TEST(DataImage, AClashPagesIntoAStoreKeepsEverythingBeforeIt) {
  const Bytes bytes = Pattern(0x300);
  DataImage image = ImageOf({{0x140, {bytes[0x140]}}, {0x250, {0x00}}});  // the same value, then another
  const auto clash = image.Put(0, bytes);
  ASSERT_TRUE(clash);
  EXPECT_EQ(*clash, (Overlap{0x250, 0x00, bytes[0x250]}));
  Bytes stored(bytes.begin(), bytes.begin() + 0x251);
  stored[0x250] = 0x00;  // the earlier value stays
  EXPECT_EQ(Contents(image), (Runs{{0, stored}}));
  EXPECT_EQ(image.size(), 0x251u);
}

TEST(DataImage, TakeLaterReplacesTheEarlierValue) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  EXPECT_FALSE(image.Put(0x101, Bytes{7, 8, 9}, OverlapPolicy::TakeLater));
  EXPECT_EQ(Contents(image), (Runs{{0x100, {1, 7, 8, 9}}}));
  EXPECT_EQ(image.size(), 4u);
}

TEST(DataImage, CopiesAndMovesKeepTheirStoresApart) {
  DataImage image = ImageOf({{0x100, {1}}});
  DataImage copy = image;
  copy.Put(0x101, Bytes{2});
  EXPECT_EQ(image.size(), 1u);
  DataImage moved = std::move(copy);
  copy = DataImage{};
  copy.Put(0x102, Bytes{3});
  EXPECT_EQ(Contents(moved), (Runs{{0x100, {1, 2}}}));
  EXPECT_EQ(Contents(copy), (Runs{{0x102, {3}}}));
  EXPECT_EQ(moved, ImageOf({{0x100, {1, 2}}}));
}

TEST(DataImage, TheTopOfTheAddressSpaceIsAnAddressLikeAnyOther) {
  DataImage image;
  EXPECT_FALSE(image.Put(0xFFFFFFFE, Bytes{1, 2}));
  EXPECT_EQ(image.Highest(), 0xFFFFFFFFu);
  EXPECT_EQ(image.Runs(0xFFFFFFFF, 0xFFFFFFFF).front().bytes, Bytes{2});
  EXPECT_EQ(image.Flatten(0xFFFFFFFD, 4, 0xEE), (Bytes{0xEE, 1, 2, 0xEE}));
}

TEST(DataImage, RunsClippedToARange) {
  const DataImage image = ImageOf({{0x10, {1, 2, 3, 4}}, {0x20, {5, 6}}});
  const auto runs = image.Runs(0x12, 0x20);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].start, 0x12u);
  EXPECT_EQ(runs[0].bytes, (Bytes{3, 4}));
  EXPECT_EQ(runs[1].start, 0x20u);
  EXPECT_EQ(runs[1].bytes, Bytes{5});
  EXPECT_TRUE(image.Runs(0x20, 0x10).empty());
}

TEST(DataImage, FlattenFillsEveryGap) {
  const DataImage image = ImageOf({{0x2, {1}}, {0x5, {2, 3}}});
  EXPECT_EQ(image.Flatten(0, 8, 0xFF), (Bytes{0xFF, 0xFF, 1, 0xFF, 0xFF, 2, 3, 0xFF}));
  EXPECT_EQ(image.Flatten(6, 1, 0), Bytes{3});
  EXPECT_TRUE(image.Flatten(6, 0, 0).empty());
}

}  // namespace
}  // namespace q19::datafile
