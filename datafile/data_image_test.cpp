// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;
using testing::Pattern;

using testing::Bytes;
using testing::Runs;

// Checks DataImage through its public calls: Put stores bytes and returns nothing or the first
// Overlap, and At, Ranges, Runs, Flatten, size and == then show what is held. The first tests use
// small stores written out by hand, with a few patterns laid across block ends. The
// ScatteredStores fixture then generates 3000 short stores, puts them in four orders and compares
// each image with a Model worked out without DataImage. Overlapping stores cut from one pattern
// agree wherever they meet, so a test that wants a clash has to change a byte on purpose.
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
  // Nothing lies below 0x180 yet, so the second store has to join the start of an existing run. A
  // result of two runs that merely touch would fail the Contents check.
  image.Put(0x180, std::span(bytes).subspan(0x180));  // the later half first
  image.Put(0, std::span(bytes).first(0x180));
  EXPECT_EQ(Contents(image), (Runs{{0, bytes}}));
  EXPECT_EQ(image.size(), 0x300u);
}

TEST(DataImage, StoresInAnyOrderGiveTheSameImage) {
  // Stores that touch, bridge, cover and cross the 64 KiB blocks the bytes are kept in, each
  // sequence against the same bytes stored at once: equal images, runs joined, bytes counted once.
  const Bytes bytes = Pattern(0x30000);
  // Takes the half-open range from .. to, with the address as the index into the pattern. Two
  // parts that overlap therefore carry the same values, and no Put in this test may report a
  // clash.
  const auto part = [&](std::uint32_t from, std::uint32_t to) {
    return testing::Run{from, Bytes(bytes.begin() + from, bytes.begin() + to)};
  };
  struct Case {
    const char* what;
    std::vector<testing::Run> stores;
    // The end is exclusive here while AddressRange::last is inclusive, hence the c.end - 1 in the
    // Ranges check.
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
    // An empty list stands for stores of 16 bytes over the whole range: 0x10000 .. 0x20000 gives
    // 4096 of them, too many to write out in the table.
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

// The first store fails on its first byte, so nothing is added and the size stays 3. The second
// agrees at 0x11, fills the 14 free addresses 0x12 .. 0x1F and stops at 0x20, where 3 is held and
// 4 offered. The 5 meant for 0x21 is dropped, which leaves 2 + 14 + 1 = 17 bytes.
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

// The 2 and 3 are already there and only the 4 at 0x103 is new. The size must be 4, since a byte
// stored twice counts once.
TEST(DataImage, TheSameValueTwiceIsNoClash) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  EXPECT_FALSE(image.Put(0x101, Bytes{2, 3, 4}));
  EXPECT_EQ(image.size(), 4u);
  EXPECT_EQ(image.At(0x103), 4);
}

// Of the four bytes, 0xAA at 0xFF is new, 1 at 0x100 agrees and 0x55 at 0x101 meets a 2. The 0x66
// is never tried, so 0x102 keeps its 3.
TEST(DataImage, ADifferentValueIsAClashWithTheAddressAndBothValues) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  const auto clash = image.Put(0xFF, Bytes{0xAA, 1, 0x55, 0x66});
  ASSERT_TRUE(clash);
  EXPECT_EQ(*clash, (Overlap{0x101, 2, 0x55}));
  // The bytes before the clash are stored, it and the rest are not.
  EXPECT_EQ(Contents(image), (Runs{{0xFF, {0xAA, 1, 2, 3}}}));
}

// Pattern gives 0xC1 at 0x140, which the single byte there matches, and 0x32 at 0x250, which
// differs from the 0x00 stored there. The Put has to pass the first and stop at the second, with
// everything below 0x250 kept.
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

// With TakeLater a different value is no clash, so Put returns nothing: 7 and 8 replace 2 and 3,
// and 9 extends the run. Replaced bytes must not be counted again, so the size goes from 3 to 4.
TEST(DataImage, TakeLaterReplacesTheEarlierValue) {
  DataImage image = ImageOf({{0x100, {1, 2, 3}}});
  EXPECT_FALSE(image.Put(0x101, Bytes{7, 8, 9}, OverlapPolicy::TakeLater));
  EXPECT_EQ(Contents(image), (Runs{{0x100, {1, 7, 8, 9}}}));
  EXPECT_EQ(image.size(), 4u);
}

// A store into the copy must not show in the original, nor one into the reassigned variable in the
// image moved out of it. The moved-from image is given a fresh value before it is used again, so
// the test rests on nothing about its state after the move.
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

// The address after the last byte is 2^32, which 32 bits cannot hold, so code that works with an
// exclusive end would wrap to 0 here. Flatten is asked for one byte beyond the top and must give
// the fill value for it.
TEST(DataImage, TheTopOfTheAddressSpaceIsAnAddressLikeAnyOther) {
  DataImage image;
  EXPECT_FALSE(image.Put(0xFFFFFFFE, Bytes{1, 2}));
  EXPECT_EQ(image.Highest(), 0xFFFFFFFFu);
  EXPECT_EQ(image.Runs(0xFFFFFFFF, 0xFFFFFFFF).front().bytes, Bytes{2});
  EXPECT_EQ(image.Flatten(0xFFFFFFFD, 4, 0xEE), (Bytes{0xEE, 1, 2, 0xEE}));
}

// Both bounds are inclusive: 0x12 .. 0x20 cuts 1 and 2 off the first run and leaves only the 5 of
// the second. A range whose last address is below its first gives no runs.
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

// The second argument is a length, not a last address as in Runs: Flatten(6, 1, 0) is the single
// byte at 0x6. A length of 0 gives no bytes.
TEST(DataImage, FlattenFillsEveryGap) {
  const DataImage image = ImageOf({{0x2, {1}}, {0x5, {2, 3}}});
  EXPECT_EQ(image.Flatten(0, 8, 0xFF), (Bytes{0xFF, 0xFF, 1, 0xFF, 0xFF, 2, 3, 0xFF}));
  EXPECT_EQ(image.Flatten(6, 1, 0), Bytes{3});
  EXPECT_TRUE(image.Flatten(6, 0, 0).empty());
}


// Thousands of short stores with gaps between them, over a block's end (one of them crosses
// it): far more chunks than fit together, so that the stores, in whatever order, split what
// holds them and joins merge what is left.
class ScatteredStores : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kBase = 0x1F000;
  // 3000 slots of 5 bytes, so the stores run from 0x1F000 to beyond 0x22000 and over the block end
  // at 0x20000.
  static constexpr std::size_t kSpan = 5 * 3000;

  struct Store {
    std::uint32_t start;
    std::size_t length;
  };
  enum class Order { Rising, Falling, Shuffled, Interleaved };
  static constexpr Order kOrders[] = {Order::Rising, Order::Falling, Order::Shuffled, Order::Interleaved};
  static const char* Name(Order order) {
    switch (order) {
      case Order::Rising: return "rising";
      case Order::Falling: return "falling";
      case Order::Shuffled: return "shuffled";
      case Order::Interleaved: return "interleaved";
    }
    return "";
  }

  // Store i: 1 to 4 bytes at kBase + 5i, so that no two touch; the one at 0x1FFFF crosses
  // into the next block.
  static std::vector<Store> Scattered() {
    std::vector<Store> stores;
    // The longest store has 4 bytes and a slot has 5, so at least one address stays free before
    // the next store. Store 819 starts at 0x1FFFF with 4 bytes and ends at 0x20002.
    for (std::uint32_t i = 0; i < kSpan / 5; ++i) stores.push_back({kBase + 5 * i, 1 + i % 4u});
    return stores;
  }
  // The gaps between them.
  static std::vector<Store> Gaps() {
    std::vector<Store> gaps;
    // A gap begins where its store ends and fills the rest of the slot: store 2 holds kBase + 10
    // .. 12, its gap 13 and 14. The last store gets no gap, so stores and gaps together end
    // exactly with the last store.
    for (std::uint32_t i = 0; i + 1 < kSpan / 5; ++i) gaps.push_back({kBase + 5 * i + 1 + i % 4u, 4 - i % 4u});
    return gaps;
  }
  static std::vector<Store> InOrder(std::vector<Store> stores, Order order) {
    switch (order) {
      case Order::Rising: break;
      case Order::Falling: std::reverse(stores.begin(), stores.end()); break;
      // The generator is built anew with a fixed seed, so a failing order comes back on the next
      // run.
      case Order::Shuffled: std::shuffle(stores.begin(), stores.end(), std::mt19937(26)); break;
      case Order::Interleaved: {  // from both ends towards the middle
        std::vector<Store> both;
        // The exclusive `high` is tested again before the second push, or an odd count would take
        // its middle store twice: a, b, c becomes a, c, b.
        for (std::size_t low = 0, high = stores.size(); low < high;) {
          both.push_back(stores[low++]);
          if (low < high) both.push_back(stores[--high]);
        }
        stores = both;
      }
    }
    return stores;
  }

  // Byte `at` of every store, so that any two stores agree where they meet.
  Bytes bytes = Pattern(kSpan + 0x10);
  // A store must start at kBase or above, because the difference is the index into `bytes`. The
  // span points into the fixture and copies nothing.
  std::span<const std::uint8_t> Of(const Store& store) const {
    return std::span(bytes).subspan(store.start - kBase, store.length);
  }
  // The image as present bytes of kBase .. kBase + kSpan - 1, -1 for a gap.
  using Model = std::vector<int>;
  Model Stored(const std::vector<Store>& stores) const {
    // The 0x10 entries beyond kSpan stay -1, so ExpectHolds also checks that nothing appears just
    // after the last store.
    Model model(kSpan + 0x10, -1);
    for (const Store& store : stores)
      for (std::size_t i = 0; i < store.length; ++i) model[store.start - kBase + i] = bytes[store.start - kBase + i];
    return model;
  }
  // Takes the image by value and returns it, so calls can be nested and a caller's image stays as
  // it was. Each store has to go in without a clash.
  DataImage Put(DataImage image, const std::vector<Store>& stores) const {
    for (const Store& store : stores) EXPECT_FALSE(image.Put(store.start, Of(store)));
    return image;
  }

  // Derives the expected ranges, flat bytes and count from the model alone, then compares each
  // with the image's own answer. It stops at the first wrong byte, since thousands of further
  // failures would say nothing new.
  static void ExpectHolds(const DataImage& image, const Model& model, const char* what) {
    std::vector<AddressRange> ranges;
    Bytes flat(model.size());
    std::uint64_t present = 0;
    for (std::uint32_t i = 0; i < model.size(); ++i) {
      flat[i] = model[i] < 0 ? 0xEE : static_cast<std::uint8_t>(model[i]);
      // Each address looked up on its own, as a store in the middle looks it up.
      if (image.At(kBase + i) != (model[i] < 0 ? std::nullopt : std::optional<std::uint8_t>(flat[i]))) {
        ADD_FAILURE() << what << ": the byte at " << kBase + i;
        return;
      }
      if (model[i] < 0) continue;
      ++present;
      if (!ranges.empty() && ranges.back().last + 1 == kBase + i) {
        ranges.back().last = kBase + i;
      } else {
        ranges.push_back({kBase + i, kBase + i});
      }
    }
    EXPECT_EQ(image.Ranges(), ranges) << what;
    EXPECT_EQ(image.Flatten(kBase, model.size(), 0xEE), flat) << what;
    EXPECT_EQ(image.size(), present) << what;
    // The front() and back() below need at least one range; ASSERT leaves only this function, not
    // the calling test.
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(image.Lowest(), ranges.front().first) << what;
    EXPECT_EQ(image.Highest(), ranges.back().last) << what;
  }
};

TEST_F(ScatteredStores, InAnyOrderGiveTheSameImage) {
  // The rising image is checked against the model first, so that the later comparisons with it
  // rest on a known result.
  const DataImage rising = Put({}, Scattered());
  const Model model = Stored(Scattered());
  ExpectHolds(rising, model, "rising");
  for (const Order order : kOrders) {
    const DataImage image = Put({}, InOrder(Scattered(), order));
    EXPECT_EQ(image, rising) << Name(order);
    ExpectHolds(image, model, Name(order));
    EXPECT_EQ(image.At(0x1FFFF), bytes[0x1FFFF - kBase]) << Name(order);
    EXPECT_EQ(image.At(0x20003), std::nullopt) << Name(order);
  }
}

TEST_F(ScatteredStores, JoinedInAnyOrderAcrossWhatHeldThemApart) {
  const Store last = Scattered().back();
  // Reaches from kBase to the end of the last store, 14995 + 4 = 14999 bytes, which is what the
  // stores and the gaps cover together.
  const Store whole{kBase, last.start + last.length - kBase};
  DataImage once;
  EXPECT_FALSE(once.Put(whole.start, Of(whole)));
  for (const Order built : kOrders) {
    for (const Order joined : kOrders) {
      const DataImage image = Put(Put({}, InOrder(Scattered(), built)), InOrder(Gaps(), joined));
      const std::string what = std::string(Name(built)) + ", gaps filled " + Name(joined);
      EXPECT_EQ(image, once) << what;
      ExpectHolds(image, Stored({whole}), what.c_str());
    }
    // One store over all of them, and one store just below each, which grows it downwards.
    EXPECT_EQ(Put(Put({}, InOrder(Scattered(), built)), {whole}), once) << Name(built);
    std::vector<Store> below;
    // The address just below a store is the last of the slot before and never taken, as stores end
    // at least one byte earlier. Where the store before has 4 bytes, this one byte closes the gap
    // and joins the two.
    for (const Store& store : Scattered()) below.push_back({store.start - 1, 1});
    // kBase - 1 would index before the pattern in Of. This entry repeats a byte already stored,
    // which is no clash.
    below.front() = {kBase, 1};  // nothing below the first
    std::vector<Store> both = Scattered();
    both.insert(both.end(), below.begin(), below.end());
    const DataImage grown = Put(Put({}, InOrder(Scattered(), built)), InOrder(below, Order::Falling));
    EXPECT_EQ(grown, Put({}, both)) << Name(built);
    ExpectHolds(grown, Stored(both), Name(built));
  }
}

TEST_F(ScatteredStores, AClashAmongThemIsFoundAndKeptTheSameInAnyOrder) {
  // A store over all of them that differs inside the 1703rd: the bytes before it are stored.
  const std::uint32_t clashAt = kBase + 5 * 1703 + 2;
  Bytes later(bytes.begin(), bytes.begin() + kSpan);
  // XOR with a value other than zero changes any byte, so the clash is certain whatever the
  // pattern holds here.
  later[clashAt - kBase] ^= 0x5A;
  Model model = Stored(Scattered());
  // Stops short of clashAt: that address keeps its earlier value, and above it only the scattered
  // stores remain.
  for (std::uint32_t a = kBase; a < clashAt; ++a) model[a - kBase] = bytes[a - kBase];
  for (const Order order : kOrders) {
    DataImage image = Put({}, InOrder(Scattered(), order));
    const auto clash = image.Put(kBase, later);
    ASSERT_TRUE(clash) << Name(order);
    EXPECT_EQ(*clash, (Overlap{clashAt, bytes[clashAt - kBase], later[clashAt - kBase]})) << Name(order);
    ExpectHolds(image, model, Name(order));
    // Taken later, the store replaces every earlier value.
    EXPECT_FALSE(image.Put(kBase, later, OverlapPolicy::TakeLater)) << Name(order);
    EXPECT_EQ(image, ImageOf({{kBase, later}})) << Name(order);
  }
}

}  // namespace
}  // namespace q19::datafile
