// SPDX-License-Identifier: GPL-3.0-or-later
// A data file's contents as the file gives them: bytes at 32-bit load addresses, with gaps
// where no record gives a byte. Unlike the 128 KiB buffer it has no size of its own, so a
// file linked at 0x08000000 keeps its addresses until a window takes bytes from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace q19::datafile {

// The highest address plus one: a store may end exactly here and no further.
inline constexpr std::uint64_t AddressSpace = std::uint64_t{1} << 32;

struct AddressRange {
  std::uint32_t first = 0;  // inclusive
  std::uint32_t last = 0;   // inclusive
  bool operator==(const AddressRange&) const = default;
};

// Two records that give one address different values.
struct Overlap {
  std::uint32_t address = 0;
  std::uint8_t earlier = 0;  // the value already stored
  std::uint8_t later = 0;    // the value that would replace it
  bool operator==(const Overlap&) const = default;
};

enum class OverlapPolicy {
  Refuse,     // a second, different value for an address is an error
  TakeLater,  // the later value replaces the earlier one
};

// Bytes at consecutive addresses.
struct ImageRun {
  std::uint32_t start = 0;
  std::vector<std::uint8_t> bytes;
};

class DataImage {
 public:
  // Stores `bytes` from `address` on. Pre: address + bytes.size() <= AddressSpace.
  // With Refuse, the first byte already present with another value stops the store: the
  // bytes before it are stored, it and the rest are not, and the clash is returned. The same
  // value given twice is no clash.
  std::optional<Overlap> Put(std::uint32_t address, std::span<const std::uint8_t> bytes,
                             OverlapPolicy policy = OverlapPolicy::Refuse);
  std::optional<Overlap> Put(std::uint32_t address, std::string_view bytes,
                             OverlapPolicy policy = OverlapPolicy::Refuse);

  std::optional<std::uint8_t> At(std::uint32_t address) const;
  bool empty() const { return count_ == 0; }
  std::uint64_t size() const { return count_; }  // bytes present
  // Pre: not empty.
  std::uint32_t Lowest() const;
  std::uint32_t Highest() const;

  // The maximal runs of present bytes, lowest first.
  std::vector<ImageRun> Runs() const;
  std::vector<AddressRange> Ranges() const;
  // The runs clipped to first .. last.
  std::vector<ImageRun> Runs(std::uint32_t first, std::uint32_t last) const;

  // The same bytes at the same addresses.
  bool operator==(const DataImage&) const = default;

  // Calls piece(start, bytes) for each stretch of present bytes in first .. last, lowest
  // first, without a copy: a run that spans pages comes in several pieces.
  template <class Piece>
  void ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const;

  // The bytes first .. first + length - 1 with every gap as `fill`.
  std::vector<std::uint8_t> Flatten(std::uint32_t first, std::size_t length, std::uint8_t fill) const;

 private:
  static constexpr unsigned kPageBits = 8;  // small pages: a sparse file costs little memory
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;
  struct Page {
    std::array<std::uint8_t, kPageSize> bytes{};
    std::array<std::uint64_t, kPageSize / 64> present{};  // bit i: bytes[i] was given
    bool Has(std::uint32_t i) const { return (present[i / 64] >> (i % 64)) & 1; }
    void Mark(std::uint32_t i) { present[i / 64] |= std::uint64_t{1} << (i % 64); }
    bool operator==(const Page&) const = default;  // a byte not present is always 0
    // The first index from `from` (to `end`) whose bit is `value`; `end` when there is none.
    std::uint32_t Find(bool value, std::uint32_t from, std::uint32_t end) const;
    // Marks begin .. end - 1; the number that were not marked before.
    std::uint32_t MarkRange(std::uint32_t begin, std::uint32_t end);
  };

  // The page the last store went to, since records mostly follow one another; a copy or a
  // move of the image starts without it. Pages are never removed, so it stays valid.
  struct LastPage {
    Page* page = nullptr;
    std::uint32_t key = 0;
    LastPage() = default;
    LastPage(const LastPage&) {}
    LastPage(LastPage&& from) noexcept { from.page = nullptr; }
    LastPage& operator=(const LastPage&) {
      page = nullptr;
      return *this;
    }
    LastPage& operator=(LastPage&& from) noexcept {
      page = from.page = nullptr;
      return *this;
    }
    bool operator==(const LastPage&) const { return true; }  // no part of the contents
  };

  Page& PageAt(std::uint32_t key);

  std::map<std::uint32_t, Page> pages_;  // by address >> kPageBits; no page is empty
  std::uint64_t count_ = 0;
  LastPage last_;
};

template <class Piece>
void DataImage::ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const {
  if (first > last) return;
  for (auto it = pages_.lower_bound(first >> kPageBits);
       it != pages_.end() && it->first <= (last >> kPageBits); ++it) {
    const Page& page = it->second;
    const std::uint32_t base = it->first << kPageBits;
    const std::uint32_t begin = std::max(first, base) - base;
    const std::uint32_t end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(last, base + std::uint64_t{kPageSize} - 1) - base + 1);
    for (std::uint32_t from = page.Find(true, begin, end); from < end;) {
      const std::uint32_t to = page.Find(false, from, end);
      piece(base + from, std::span<const std::uint8_t>(page.bytes.data() + from, to - from));
      from = page.Find(true, to, end);
    }
  }
}

}  // namespace q19::datafile
