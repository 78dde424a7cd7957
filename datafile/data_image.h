// SPDX-License-Identifier: GPL-3.0-or-later
// A data file's contents as the file gives them: bytes at 32-bit load addresses, with gaps
// where no record gives a byte. Unlike the 128 KiB buffer it has no size of its own, so a
// file linked at 0x08000000 keeps its addresses until a window takes bytes from it.
#pragma once

#include <algorithm>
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
  // first, without a copy: a run that spans 64 KiB blocks comes in several pieces.
  template <class Piece>
  void ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const;

  // The bytes first .. first + length - 1 with every gap as `fill`.
  std::vector<std::uint8_t> Flatten(std::uint32_t first, std::size_t length, std::uint8_t fill) const;

 private:
  // The bytes are held as chunks: the bytes of consecutive addresses, each inside one 64 KiB
  // block, and two chunks of one block never touch (a store that joins them makes them one).
  // Dense data costs about a byte a byte; a scattered one-byte record costs one map node
  // and no more (a short chunk's bytes live inside its string).
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint64_t kBlockSize = std::uint64_t{1} << kBlockBits;
  using Chunks = std::map<std::uint32_t, std::string>;  // by first address

  static std::span<const std::uint8_t> BytesOf(const std::string& chunk) {
    return {reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()};
  }
  static std::uint64_t EndOf(const Chunks::value_type& chunk) { return std::uint64_t{chunk.first} + chunk.second.size(); }
  // The chunk that holds `address` or, when none does, the first one after it.
  Chunks::const_iterator ChunkFrom(std::uint32_t address) const;
  // One store inside one block: `bytes` from `address`.
  std::optional<Overlap> PutInBlock(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                    OverlapPolicy policy);
  // New bytes into the gap before `next` (they end at its start or before), joined with the
  // chunks of the block they touch; the chunk that holds them.
  Chunks::iterator FillGap(std::uint32_t address, std::span<const std::uint8_t> bytes, Chunks::iterator next);

  Chunks chunks_;
  std::uint64_t count_ = 0;
};

template <class Piece>
void DataImage::ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const {
  if (first > last) return;
  for (auto it = ChunkFrom(first); it != chunks_.end() && it->first <= last; ++it) {
    const std::uint32_t begin = std::max(first, it->first);
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{last} + 1, EndOf(*it));
    piece(begin, BytesOf(it->second).subspan(begin - it->first, static_cast<std::size_t>(end - begin)));
  }
}

}  // namespace q19::datafile
