// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_window.h"

#include <algorithm>

namespace q19::datafile {
namespace {

// Bytes given one at a time, stored as runs: consecutive addresses go in one store. The
// last run reaches the image with Flush().
class RunBuilder {
 public:
  explicit RunBuilder(DataImage& image) : image_(image) {}

  void Add(std::uint32_t address, std::uint8_t value) {
    if (bytes_.empty() || std::uint64_t{start_} + bytes_.size() != address) {
      Flush();
      start_ = address;
    }
    bytes_.push_back(value);
  }
  void Flush() {
    if (!bytes_.empty()) image_.Put(start_, bytes_, OverlapPolicy::TakeLater);
    bytes_.clear();
  }

 private:
  DataImage& image_;
  std::uint32_t start_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// The first address of the window and the distance between its positions.
struct Stride {
  std::uint64_t first;
  std::uint64_t step;
};

Stride StrideOf(const ImageWindow& window) {
  std::uint64_t first = window.fileStart;
  if ((window.split == Split::Even && first % 2 == 1) || (window.split == Split::Odd && first % 2 == 0))
    ++first;
  return {first, window.split == Split::None ? 1u : 2u};
}

// The positions from `first` through the highest address of `image` that the stride takes.
std::uint64_t DefaultLength(const DataImage& image, const Stride& stride) {
  if (image.empty()) return 0;
  std::uint64_t highest = image.Highest();
  if (stride.step == 2 && highest % 2 != stride.first % 2) --highest;
  return highest < stride.first ? 0 : (highest - stride.first) / stride.step + 1;
}

void AddTaken(std::vector<AddressRange>& ranges, std::uint32_t address, std::uint64_t step) {
  if (!ranges.empty() && std::uint64_t{ranges.back().last} + step == address) {
    ranges.back().last = address;
  } else {
    ranges.push_back({address, address});
  }
}

// The ranges of a swapped image's addresses as the file's own: each address a was a ^ 1.
// Worked out range by range, in order, with no list of the addresses: a split's range maps
// whole (a ^ 1 keeps the order of addresses of one parity); any other range keeps every
// word between its first and its last whole, and only those two words need a look.
std::vector<AddressRange> Unswapped(const std::vector<AddressRange>& swapped, std::uint64_t step) {
  std::vector<AddressRange> ranges;
  for (const AddressRange& range : swapped) {
    if (step == 2) {
      AddTaken(ranges, range.first ^ 1, 2);
      ranges.back().last = range.last ^ 1;
      continue;
    }
    const auto taken = [&](std::uint64_t a) { return (a ^ 1) >= range.first && (a ^ 1) <= range.last; };
    const std::uint64_t firstWord = range.first & ~std::uint64_t{1};
    const std::uint64_t lastWord = range.last & ~std::uint64_t{1};
    for (std::uint64_t a = firstWord; a <= firstWord + 1; ++a)
      if (taken(a)) AddTaken(ranges, static_cast<std::uint32_t>(a), 1);
    if (lastWord == firstWord) continue;
    if (lastWord > firstWord + 2) {  // the words between, whole
      AddTaken(ranges, static_cast<std::uint32_t>(firstWord + 2), 1);
      ranges.back().last = static_cast<std::uint32_t>(lastWord - 1);
    }
    for (std::uint64_t a = lastWord; a <= lastWord + 1; ++a)
      if (taken(a)) AddTaken(ranges, static_cast<std::uint32_t>(a), 1);
  }
  return ranges;
}

}  // namespace

DataImage SwapWords(const DataImage& image) {
  DataImage swapped;
  RunBuilder out(swapped);
  // A piece never splits a word (they are cut at gaps and at 64 KiB blocks), so each is
  // swapped on its own, its words' addresses in order: the runs stay runs.
  image.ForEachPiece(0, 0xFFFFFFFF, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = std::uint64_t{start} + bytes.size();  // one past the piece
    for (std::uint64_t a = start & ~std::uint64_t{1}; a < end + (end % 2); ++a) {
      const std::uint64_t from = a ^ 1;
      if (from >= start && from < end) out.Add(static_cast<std::uint32_t>(a), bytes[from - start]);
    }
  });
  out.Flush();
  return swapped;
}

WindowResult TakeWindow(const DataImage& file, const ImageWindow& window, std::uint32_t to) {
  if (window.swap) {
    ImageWindow plain = window;
    plain.swap = false;
    WindowResult result = TakeWindow(SwapWords(file), plain, to);
    result.report.taken = Unswapped(result.report.taken, window.split == Split::None ? 1 : 2);
    return result;
  }
  WindowResult result;
  const Stride stride = StrideOf(window);
  const std::uint64_t positions = window.length.value_or(DefaultLength(file, stride));
  result.report.positions = positions;
  if (positions > 0 && std::uint64_t{to} + positions - 1 >= AddressSpace) {
    result.overflow = true;
    return result;
  }
  // The last address the window reaches, kept inside the address space.
  const std::uint64_t last =
      positions == 0 ? 0 : std::min(stride.first + (positions - 1) * stride.step, AddressSpace - 1);
  if (stride.step == 1) {  // whole runs at a time
    if (positions > 0 && stride.first <= last) {
      for (const ImageRun& run :
           file.Runs(static_cast<std::uint32_t>(stride.first), static_cast<std::uint32_t>(last))) {
        result.image.Put(static_cast<std::uint32_t>(to + (run.start - stride.first)), run.bytes);
        result.report.taken.push_back(
            {run.start, run.start + static_cast<std::uint32_t>(run.bytes.size() - 1)});
        result.report.takenBytes += run.bytes.size();
      }
    }
    result.report.leftOut = file.size() - result.report.takenBytes;
    return result;
  }
  RunBuilder out(result.image);
  for (const ImageRun& run : file.Runs()) {
    for (std::size_t i = 0; i < run.bytes.size(); ++i) {
      const std::uint32_t address = run.start + static_cast<std::uint32_t>(i);
      if (address % 2 != stride.first % 2) continue;
      if (positions == 0 || address < stride.first || address > last) {
        ++result.report.leftOut;
        continue;
      }
      out.Add(static_cast<std::uint32_t>(to + (address - stride.first) / 2), run.bytes[i]);
      AddTaken(result.report.taken, address, 2);
      ++result.report.takenBytes;
    }
  }
  out.Flush();
  return result;
}

bool PlaceWindow(std::span<const std::uint8_t> bytes, const ImageWindow& window, DataImage& file) {
  const Stride stride = StrideOf(window);
  if (!bytes.empty() && stride.first + (bytes.size() - 1) * stride.step >= AddressSpace) return false;
  DataImage placed;
  RunBuilder out(placed);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out.Add(static_cast<std::uint32_t>(stride.first + i * stride.step), bytes[i]);
  out.Flush();
  if (window.swap) placed = SwapWords(placed);
  for (const ImageRun& run : placed.Runs()) file.Put(run.start, run.bytes, OverlapPolicy::TakeLater);
  return true;
}

}  // namespace q19::datafile
