// SPDX-License-Identifier: GPL-3.0-or-later
// Which bytes of a data file go where: the window of the file's addresses that a load
// takes, moved to consecutive addresses, and the same window the other way for what is
// written into a file.
//
// The window starts at `fileStart` (a full 32-bit load address) and holds `length`
// positions. With a split it takes every second address, the even or the odd ones (for a
// 16-bit image in two 8-bit chips), beginning at the first address of that parity from
// `fileStart` on. A swap first exchanges the two bytes of every 16-bit word (the addresses
// 2k and 2k + 1), so that a split of a swapped image takes the other byte of each word.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "datafile/data_image.h"

namespace q19::datafile {

enum class Split {
  None,
  Even,  // addresses 0, 2, 4, ...
  Odd,   // addresses 1, 3, 5, ...
};

struct ImageWindow {
  std::uint32_t fileStart = 0;
  std::optional<std::uint64_t> length;  // positions; none: to the file's highest address
  Split split = Split::None;
  bool swap = false;
};

// What a load took from the file.
struct WindowReport {
  std::vector<AddressRange> taken;  // the file's addresses of the bytes taken (with a split, every
                                    // second one; with a swap, where they were before it)
  std::uint64_t takenBytes = 0;
  std::uint64_t leftOut = 0;    // bytes of the file outside the window (of the split's parity)
  std::uint64_t positions = 0;  // the window's length, gaps included
};

struct WindowResult {
  DataImage image;  // position i of the window at `to` + i; gaps stay gaps
  WindowReport report;
  bool overflow = false;  // the positions would run past 0xFFFFFFFF; nothing taken
};

// The window of `file` moved to start at `to`.
WindowResult TakeWindow(const DataImage& file, const ImageWindow& window, std::uint32_t to);

// The reverse: `bytes` into `file` at the addresses the window takes them from, replacing
// what the file holds there and keeping the rest (the other half of a split). False, with
// nothing placed, when the addresses would run past 0xFFFFFFFF.
bool PlaceWindow(std::span<const std::uint8_t> bytes, const ImageWindow& window, DataImage& file);

// The image with the two bytes of every 16-bit word exchanged.
DataImage SwapWords(const DataImage& image);

}  // namespace q19::datafile
