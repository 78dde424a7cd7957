// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_window.h"

#include <gtest/gtest.h>

#include "datafile/data_image_test_support.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;

using testing::Bytes;
using testing::Runs;

ImageWindow Window(std::uint32_t fileStart, std::optional<std::uint64_t> length, Split split = Split::None,
                   bool swap = false) {
  ImageWindow window;
  window.fileStart = fileStart;
  window.length = length;
  window.split = split;
  window.swap = swap;
  return window;
}

TEST(ImageWindow, TakesTheWindowToConsecutiveAddressesAndReportsWhatItTook) {
  const DataImage file = ImageOf({{0x0000, Bytes(0x2000, 1)}, {0x4000, Bytes(0x100, 2)}, {0x9000, {3}}});
  const WindowResult result = TakeWindow(file, Window(0, 0x8000), 0);
  EXPECT_EQ(result.report.taken, (std::vector<AddressRange>{{0x0000, 0x1FFF}, {0x4000, 0x40FF}}));
  EXPECT_EQ(result.report.takenBytes, 8448u);
  EXPECT_EQ(result.report.leftOut, 1u);
  EXPECT_EQ(result.report.positions, 0x8000u);
  EXPECT_EQ(result.image.size(), 8448u);
  EXPECT_FALSE(result.image.At(0x2000));  // a gap stays a gap
}

struct WindowCase {
  const char* what;
  ImageWindow window;
  std::uint32_t to;
  Runs image;
  std::uint64_t leftOut;
};

TEST(ImageWindow, StartLengthSplitSwapAndDestination) {
  // Bytes 0x10 .. 0x17 at 0x08000000 .. 0x08000007.
  const DataImage file = ImageOf({{0x08000000, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}}});
  const WindowCase cases[] = {
      {"a high-linked file from its start", Window(0x08000000, std::nullopt), 0, {{0, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}}}, 0},
      {"the file start leaves bytes out", Window(0x08000002, 3), 0x100, {{0x100, {0x12, 0x13, 0x14}}}, 5},
      {"a window past the data takes nothing", Window(0x08000010, std::nullopt), 0, {}, 8},
      {"even bytes", Window(0x08000000, std::nullopt, Split::Even), 0, {{0, {0x10, 0x12, 0x14, 0x16}}}, 0},
      {"odd bytes", Window(0x08000000, std::nullopt, Split::Odd), 0, {{0, {0x11, 0x13, 0x15, 0x17}}}, 0},
      {"even bytes from an odd start begin at the next even address", Window(0x08000001, 2, Split::Even), 0, {{0, {0x12, 0x14}}}, 2},
      {"swapped words", Window(0x08000000, 4, Split::None, true), 0, {{0, {0x11, 0x10, 0x13, 0x12}}}, 4},
      {"even bytes of swapped words are the odd bytes", Window(0x08000000, std::nullopt, Split::Even, true), 0,
       {{0, {0x11, 0x13, 0x15, 0x17}}}, 0},
      {"the whole file at the top of the address space", Window(0x08000000, std::nullopt), 0xFFFFFFF8,
       {{0xFFFFFFF8, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}}}, 0},
  };
  for (const WindowCase& c : cases) {
    const WindowResult result = TakeWindow(file, c.window, c.to);
    EXPECT_FALSE(result.overflow) << c.what;
    EXPECT_EQ(Contents(result.image), c.image) << c.what;
    EXPECT_EQ(result.report.leftOut, c.leftOut) << c.what;
    EXPECT_EQ(result.report.takenBytes, result.image.size()) << c.what;
  }
}

TEST(ImageWindow, ASplitReportsEverySecondAddress) {
  const DataImage file = ImageOf({{0, Bytes(0x4000, 0)}});
  const WindowResult even = TakeWindow(file, Window(0, std::nullopt, Split::Even), 0);
  EXPECT_EQ(even.report.taken, (std::vector<AddressRange>{{0, 0x3FFE}}));
  EXPECT_EQ(even.report.takenBytes, 0x2000u);
  EXPECT_EQ(even.report.positions, 0x2000u);
  EXPECT_EQ(even.report.leftOut, 0u);  // the odd half is not left out, it belongs to the other chip
  const WindowResult odd = TakeWindow(file, Window(0, 0x1000, Split::Odd), 0);
  EXPECT_EQ(odd.report.taken, (std::vector<AddressRange>{{1, 0x1FFF}}));
  EXPECT_EQ(odd.report.leftOut, 0x1000u);
}

TEST(ImageWindow, AfterASwapTheReportNamesTheFilesOwnAddresses) {
  const DataImage file = ImageOf({{0, Bytes(0x10, 0)}});
  const WindowResult even = TakeWindow(file, Window(0, std::nullopt, Split::Even, true), 0);
  EXPECT_EQ(even.report.taken, (std::vector<AddressRange>{{1, 0xF}})) << "the odd bytes of the file";
  const WindowResult part = TakeWindow(file, Window(1, 4, Split::None, true), 0);
  EXPECT_EQ(part.report.taken, (std::vector<AddressRange>{{0, 0}, {2, 3}, {5, 5}})) << "1 .. 4 of the swapped words";
  EXPECT_EQ(part.report.takenBytes, 4u);
}

TEST(ImageWindow, AfterASwapTheReportIsEveryAddressWhoseBytesWereTaken) {
  // Against the addresses one by one: a file with gaps and half words, every start and
  // length over them, with and without a split.
  const DataImage file = ImageOf({{1, Bytes(6, 1)}, {9, {2}}, {12, Bytes(5, 3)}});
  for (const Split split : {Split::None, Split::Even, Split::Odd}) {
    for (std::uint32_t start = 0; start < 12; ++start) {
      for (std::uint64_t length = 1; length < 12; ++length) {
        const WindowResult result = TakeWindow(file, Window(start, length, split, true), 0x100);
        const std::uint64_t step = split == Split::None ? 1 : 2;
        std::uint64_t first = start;
        if ((split == Split::Even && first % 2 == 1) || (split == Split::Odd && first % 2 == 0)) ++first;
        std::vector<AddressRange> expected;
        for (std::uint32_t a = 0; a < 20; ++a) {
          const std::uint64_t swapped = a ^ 1;  // where the byte at a lies after the swap
          const bool inWindow = swapped >= first && (swapped - first) % step == 0 && (swapped - first) / step < length;
          if (!file.At(a) || !inWindow) continue;
          if (!expected.empty() && expected.back().last + step == a) {
            expected.back().last = a;
          } else {
            expected.push_back({a, a});
          }
        }
        EXPECT_EQ(result.report.taken, expected) << "start " << start << ", length " << length << ", split "
                                                 << static_cast<int>(split);
      }
    }
  }
}

TEST(ImageWindow, SwapLeavesAHalfWordAtItsPartnersAddress) {
  EXPECT_EQ(Contents(SwapWords(ImageOf({{1, {0xA1, 0xA2, 0xA3}}}))), (Runs{{0, {0xA1}}, {2, {0xA3, 0xA2}}}));
  EXPECT_EQ(Contents(SwapWords(ImageOf({{0xFFFFFFFE, {1, 2}}}))), (Runs{{0xFFFFFFFE, {2, 1}}}));
}

TEST(ImageWindow, PositionsPastTheTopOfTheAddressSpaceAreRefused) {
  const DataImage file = ImageOf({{0, {1, 2}}});
  EXPECT_TRUE(TakeWindow(file, Window(0, 2), 0xFFFFFFFF).overflow);
  EXPECT_FALSE(TakeWindow(file, Window(0, 1), 0xFFFFFFFF).overflow);
  // A length past the end of the address space takes what there is.
  const WindowResult result = TakeWindow(ImageOf({{0xFFFFFFFF, {7}}}), Window(0xFFFFFFF0, 0x100), 0);
  EXPECT_EQ(Contents(result.image), (Runs{{0xF, {7}}}));
}

TEST(ImageWindow, PlacingIsTheReverseOfTaking) {
  const Bytes chip = {0xC0, 0xC1, 0xC2, 0xC3};
  struct Case {
    const char* what;
    ImageWindow window;
  };
  const Case cases[] = {
      {"plain", Window(0x08000000, 4)},
      {"odd", Window(0x10, 4, Split::Odd)},
      {"even from an odd start", Window(0x11, 4, Split::Even)},
      {"swapped", Window(0x10, 4, Split::None, true)},
      {"swapped even", Window(0x10, 4, Split::Even, true)},
  };
  for (const Case& c : cases) {
    DataImage file;
    ASSERT_TRUE(PlaceWindow(chip, c.window, file)) << c.what;
    EXPECT_EQ(file.size(), chip.size()) << c.what;
    const WindowResult back = TakeWindow(file, c.window, 0);
    EXPECT_EQ(back.image.Flatten(0, chip.size(), 0), chip) << c.what;
  }
}

TEST(ImageWindow, PlacingOneHalfKeepsTheOtherHalfOfTheFile) {
  DataImage file = ImageOf({{0, {0xE0, 0x01, 0xE2, 0x03}}});
  ASSERT_TRUE(PlaceWindow(Bytes{0x11, 0x13}, Window(0, std::nullopt, Split::Odd), file));
  EXPECT_EQ(Contents(file), (Runs{{0, {0xE0, 0x11, 0xE2, 0x13}}}));
  ASSERT_TRUE(PlaceWindow(Bytes{0x20, 0x22, 0x24}, Window(0, std::nullopt, Split::Even), file));
  EXPECT_EQ(Contents(file), (Runs{{0, {0x20, 0x11, 0x22, 0x13, 0x24}}}));
}

TEST(ImageWindow, PlacingPastTheTopOfTheAddressSpaceIsRefusedWithNothingPlaced) {
  DataImage file;
  EXPECT_FALSE(PlaceWindow(Bytes{1, 2}, Window(0xFFFFFFFF, std::nullopt), file));
  EXPECT_FALSE(PlaceWindow(Bytes{1, 2}, Window(0xFFFFFFFD, std::nullopt, Split::Even), file));
  EXPECT_TRUE(file.empty());
  EXPECT_TRUE(PlaceWindow(Bytes{1}, Window(0xFFFFFFFF, std::nullopt), file));
}

}  // namespace
}  // namespace q19::datafile
