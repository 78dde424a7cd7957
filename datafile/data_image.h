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
#include <utility>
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
  bool operator==(const DataImage& other) const;

  // Calls piece(start, bytes) for each stretch of present bytes in first .. last, lowest
  // first, without a copy: a run that spans 64 KiB blocks comes in several pieces.
  template <class Piece>
  void ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const;

  // The bytes first .. first + length - 1 with every gap as `fill`.
  std::vector<std::uint8_t> Flatten(std::uint32_t first, std::size_t length, std::uint8_t fill) const;

 private:
  // The bytes are held as chunks: the bytes of consecutive addresses, each inside one 64 KiB
  // block, and two chunks of one block never touch (a store that joins them makes them one).
  // The chunks lie in address order in leaves of at most kLeafChunks, the leaves in a map.
  // Dense data costs about a byte a byte; a scattered short record costs its 16-byte chunk
  // and a share of its leaf, not a map node of its own.
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint64_t kBlockSize = std::uint64_t{1} << kBlockBits;
  static constexpr std::size_t kLeafChunks = 128;
  static constexpr std::size_t kInline = 8;  // bytes a chunk holds without a heap block

  // Trivially copyable, so that a leaf moves its chunks as plain memory; the leaf owns
  // their heap blocks.
  struct Chunk {
    std::uint32_t first = 0;
    std::uint16_t sizeLess1 = 0;      // a chunk holds 1 .. kBlockSize bytes
    std::uint16_t capacityLess1 = 0;  // below kInline: the bytes are in `here`
    union {
      std::uint8_t here[kInline];
      std::uint8_t* heap;
    };

    // A chunk of `bytes` at `first`. Pre: 1 <= bytes.size() <= kBlockSize.
    static Chunk Of(std::uint32_t first, std::span<const std::uint8_t> bytes);
    std::size_t Size() const { return std::size_t{sizeLess1} + 1; }
    std::size_t Capacity() const { return std::size_t{capacityLess1} + 1; }
    std::uint64_t End() const { return std::uint64_t{first} + Size(); }
    const std::uint8_t* Data() const { return Capacity() <= kInline ? here : heap; }
    std::uint8_t* Data() { return Capacity() <= kInline ? here : heap; }
    std::span<const std::uint8_t> Bytes() const { return {Data(), Size()}; }
    // Grows to `size` bytes with the bytes held so far moved up by `shift`; the heap block
    // grows by doubling up to a block's size. Pre: Size() + shift <= size <= kBlockSize.
    void Grow(std::size_t size, std::size_t shift);
    void Append(std::span<const std::uint8_t> bytes);
    void Free();
  };
  static_assert(sizeof(Chunk) == 16);

  // Chunks in address order.
  struct Leaf {
    std::vector<Chunk> chunks;

    Leaf() = default;
    Leaf(const Leaf& other);
    Leaf(Leaf&& other) noexcept = default;
    Leaf& operator=(Leaf other) noexcept;
    ~Leaf();
    void Erase(std::size_t from, std::size_t to);  // chunks from .. to - 1
  };
  // Each leaf by the lowest address it may hold: the first leaf's key is 0, and a leaf holds
  // the chunks that start from its key up to the next leaf's; its last chunk may reach past
  // that key, when a join took in the next leaf's first. No leaf is empty.
  using Leaves = std::map<std::uint32_t, Leaf>;
  template <class Iterator>
  struct Place {
    Iterator leaf;
    std::size_t index = 0;  // in leaf; leaf is the end when there is no chunk here
  };

  // The chunk that holds `address` or, when none does, the first one after it.
  template <class Map>
  static Place<decltype(std::declval<Map&>().begin())> ChunkFrom(Map& leaves, std::uint32_t address);
  // One store inside one block: `bytes` from `address`.
  std::optional<Overlap> PutInBlock(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                    OverlapPolicy policy);
  // A new chunk at index `at` of `leaf`, where it belongs, touching no other; a full leaf
  // is split.
  void Insert(Leaves::iterator leaf, std::size_t at, Chunk chunk);
  // Removes the `count` chunks after `place`, drops the leaves left empty, and joins the
  // leaf of `place` with the next when both are small.
  void EraseAfter(Place<Leaves::iterator> place, std::size_t count);

  Leaves leaves_;
  std::uint64_t count_ = 0;
};

template <class Map>
auto DataImage::ChunkFrom(Map& leaves, std::uint32_t address) -> Place<decltype(std::declval<Map&>().begin())> {
  auto leaf = leaves.upper_bound(address);
  if (leaf == leaves.begin()) return {leaves.end(), 0};  // only when there are no leaves
  --leaf;
  const auto& chunks = leaf->second.chunks;
  auto chunk = std::upper_bound(chunks.begin(), chunks.end(), address,
                                [](std::uint32_t a, const Chunk& c) { return a < c.first; });
  if (chunk != chunks.begin()) {
    if (std::prev(chunk)->End() > address) --chunk;
  } else if (leaf != leaves.begin() && std::prev(leaf)->second.chunks.back().End() > address) {
    return {std::prev(leaf), std::prev(leaf)->second.chunks.size() - 1};  // it reaches past this leaf's key
  }
  if (chunk != chunks.end()) return {leaf, static_cast<std::size_t>(chunk - chunks.begin())};
  ++leaf;  // the next leaf's first chunk, or none
  return {leaf, 0};
}

template <class Piece>
void DataImage::ForEachPiece(std::uint32_t first, std::uint32_t last, Piece piece) const {
  if (first > last) return;
  for (auto [leaf, index] = ChunkFrom(leaves_, first); leaf != leaves_.end(); ++leaf, index = 0) {
    for (const auto& chunks = leaf->second.chunks; index < chunks.size(); ++index) {
      const Chunk& chunk = chunks[index];
      if (chunk.first > last) return;
      const std::uint32_t begin = std::max(first, chunk.first);
      const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{last} + 1, chunk.End());
      piece(begin, chunk.Bytes().subspan(begin - chunk.first, static_cast<std::size_t>(end - begin)));
    }
  }
}

}  // namespace q19::datafile
