// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace q19::datafile {

namespace {

std::uint8_t* Allocate(std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
  if (bytes == nullptr) throw std::bad_alloc();
  return bytes;
}

}  // namespace

DataImage::Chunk DataImage::Chunk::Of(std::uint32_t first, std::span<const std::uint8_t> bytes) {
  Chunk chunk;
  chunk.first = first;
  chunk.sizeLess1 = static_cast<std::uint16_t>(bytes.size() - 1);
  chunk.capacityLess1 = static_cast<std::uint16_t>(std::max(bytes.size(), kInline) - 1);
  if (bytes.size() > kInline) chunk.heap = Allocate(bytes.size());
  std::memcpy(chunk.Data(), bytes.data(), bytes.size());
  return chunk;
}

void DataImage::Chunk::Grow(std::size_t size, std::size_t shift) {
  const std::size_t held = Size();
  if (size > Capacity()) {
    // Doubling, so that records appended one by one cost a copy a byte, and a full block's
    // chunk holds its 64 KiB and no more.
    const std::size_t capacity = std::min<std::size_t>(kBlockSize, std::max(size, 2 * Capacity()));
    std::uint8_t* bytes = nullptr;
    if (shift == 0 && Capacity() > kInline) {
      bytes = static_cast<std::uint8_t*>(std::realloc(heap, capacity));
      if (bytes == nullptr) throw std::bad_alloc();
    } else {
      bytes = Allocate(capacity);
      std::memcpy(bytes + shift, Data(), held);
      Free();
    }
    heap = bytes;
    capacityLess1 = static_cast<std::uint16_t>(capacity - 1);
  } else if (shift != 0) {
    std::memmove(Data() + shift, Data(), held);
  }
  sizeLess1 = static_cast<std::uint16_t>(size - 1);
}

void DataImage::Chunk::Append(std::span<const std::uint8_t> bytes) {
  const std::size_t held = Size();
  Grow(held + bytes.size(), 0);
  std::memcpy(Data() + held, bytes.data(), bytes.size());
}

void DataImage::Chunk::Free() {
  if (Capacity() > kInline) std::free(heap);
}

DataImage::Leaf::Leaf(const Leaf& other) {
  chunks.reserve(other.chunks.size());
  try {
    for (const Chunk& chunk : other.chunks) chunks.push_back(Chunk::Of(chunk.first, chunk.Bytes()));
  } catch (...) {
    Erase(0, chunks.size());
    throw;
  }
}

DataImage::Leaf& DataImage::Leaf::operator=(Leaf other) noexcept {
  chunks.swap(other.chunks);
  return *this;
}

DataImage::Leaf::~Leaf() { Erase(0, chunks.size()); }

void DataImage::Leaf::Erase(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) chunks[i].Free();
  chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(from), chunks.begin() + static_cast<std::ptrdiff_t>(to));
}

void DataImage::Insert(Leaves::iterator leaf, std::size_t at, Chunk chunk) {
  try {
    std::vector<Chunk>& chunks = leaf->second.chunks;
    if (chunks.size() < kLeafChunks) {
      chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunk);
    } else if (at == chunks.size()) {  // rising addresses fill each leaf before the next
      leaves_.emplace_hint(std::next(leaf), chunk.first, Leaf())->second.chunks.push_back(chunk);
    } else if (at == 0) {  // and falling ones too
      std::vector<Chunk> alone{chunk};
      leaves_.emplace_hint(std::next(leaf), chunks.front().first, Leaf())->second.chunks.swap(chunks);
      chunks.swap(alone);
    } else {
      const std::size_t half = chunks.size() / 2;
      const auto upper = leaves_.emplace_hint(std::next(leaf), chunks[half].first, Leaf());
      upper->second.chunks.assign(chunks.begin() + static_cast<std::ptrdiff_t>(half), chunks.end());
      chunks.resize(half);  // their heap blocks now belong to the upper leaf
      std::vector<Chunk>& into = at <= half ? chunks : upper->second.chunks;
      into.insert(into.begin() + static_cast<std::ptrdiff_t>(at <= half ? at : at - half), chunk);
    }
  } catch (...) {
    chunk.Free();
    throw;
  }
}

void DataImage::EraseAfter(Place<Leaves::iterator> place, std::size_t count) {
  auto leaf = place.leaf;
  for (std::size_t from = place.index + 1; count > 0; from = 0) {
    const std::size_t n = std::min(count, leaf->second.chunks.size() - from);
    leaf->second.Erase(from, from + n);
    count -= n;
    leaf = leaf->second.chunks.empty() ? leaves_.erase(leaf) : std::next(leaf);
  }
  // Joins that leave leaves nearly empty do not leave them so for long.
  std::vector<Chunk>& chunks = place.leaf->second.chunks;
  const auto next = std::next(place.leaf);
  if (next != leaves_.end() && chunks.size() + next->second.chunks.size() <= kLeafChunks / 2) {
    chunks.insert(chunks.end(), next->second.chunks.begin(), next->second.chunks.end());
    next->second.chunks.clear();  // their heap blocks moved with them
    leaves_.erase(next);
  }
}

std::optional<Overlap> DataImage::PutInBlock(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                             OverlapPolicy policy) {
  const auto chunkAt = [](const Place<Leaves::iterator>& p) -> Chunk& { return p.leaf->second.chunks[p.index]; };
  const auto next = [](Place<Leaves::iterator>& p) {
    if (++p.index == p.leaf->second.chunks.size()) ++p.leaf, p.index = 0;
  };
  const std::uint64_t end = std::uint64_t{address} + bytes.size();
  const Place<Leaves::iterator> from = ChunkFrom(leaves_, address);

  // With Refuse, the first clash ends the store.
  std::optional<Overlap> clash;
  std::uint64_t storeEnd = end;
  if (policy == OverlapPolicy::Refuse) {
    for (auto p = from; !clash && p.leaf != leaves_.end() && chunkAt(p).first < end; next(p)) {
      const Chunk& chunk = chunkAt(p);
      const std::uint64_t to = std::min(end, chunk.End());
      for (std::uint64_t at = std::max<std::uint64_t>(address, chunk.first); at < to; ++at) {
        const std::uint8_t earlier = chunk.Data()[at - chunk.first];
        const std::uint8_t later = bytes[static_cast<std::size_t>(at - address)];
        if (earlier != later) {
          clash = Overlap{static_cast<std::uint32_t>(at), earlier, later};
          storeEnd = at;
          break;
        }
      }
    }
    if (storeEnd == address) return clash;
  }
  const std::span<const std::uint8_t> stored = bytes.first(static_cast<std::size_t>(storeEnd - address));

  // The chunks the stored bytes cover or touch inside the block: `joined` of them from `low`.
  Place<Leaves::iterator> low = from;
  if ((from.leaf == leaves_.end() || chunkAt(from).first > address) && address % kBlockSize != 0) {
    Place<Leaves::iterator> before = from;
    if (before.index > 0) {
      --before.index;
      if (chunkAt(before).End() == address) low = before;
    } else if (before.leaf != leaves_.begin()) {
      --before.leaf;
      before.index = before.leaf->second.chunks.size() - 1;
      if (chunkAt(before).End() == address) low = before;
    }
  }
  std::size_t joined = 0;
  std::uint64_t joinedEnd = 0;
  std::size_t held = 0;
  for (auto p = low; p.leaf != leaves_.end(); next(p)) {
    const Chunk& chunk = chunkAt(p);
    if (chunk.first > storeEnd || (chunk.first == storeEnd && storeEnd % kBlockSize == 0)) break;
    ++joined;
    joinedEnd = chunk.End();
    held += chunk.Size();
  }
  if (joined == 0) {
    Chunk chunk = Chunk::Of(address, stored);
    if (leaves_.empty()) {
      try {
        leaves_.try_emplace(0);
      } catch (...) {
        chunk.Free();
        throw;
      }
    }
    // Before the chunk found, unless that starts a leaf whose key is above the address.
    auto [leaf, at] = from;
    if (leaf == leaves_.end() || (at == 0 && leaf->first > address)) at = (--leaf)->second.chunks.size();
    Insert(leaf, at, chunk);
    count_ += stored.size();
    return clash;
  }

  Chunk& chunk = chunkAt(low);
  if (joined == 1 && chunk.first <= address && chunk.End() >= storeEnd) {  // all there already
    if (policy == OverlapPolicy::TakeLater) std::copy(stored.begin(), stored.end(), chunk.Data() + (address - chunk.first));
    return clash;
  }
  const std::uint32_t first = std::min(address, chunk.first);
  const std::uint64_t last = std::max(storeEnd, joinedEnd);
  chunk.Grow(static_cast<std::size_t>(last - first), chunk.first - first);
  auto p = low;
  for (std::size_t i = 1; i < joined; ++i) {
    next(p);
    const Chunk& other = chunkAt(p);
    std::memcpy(chunk.Data() + (other.first - first), other.Data(), other.Size());
  }
  std::copy(stored.begin(), stored.end(), chunk.Data() + (address - first));  // later values over earlier
  chunk.first = first;
  count_ += (last - first) - held;
  if (joined > 1) EraseAfter(low, joined - 1);
  if (low.index == 0 && low.leaf->first > first) {  // the chunk now starts below its leaf's key
    auto node = leaves_.extract(low.leaf);
    node.key() = first;
    leaves_.insert(std::move(node));
  }
  return clash;
}

std::optional<Overlap> DataImage::Put(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                      OverlapPolicy policy) {
  // Records in address order, as linkers write them, extend the highest chunk or start the
  // next one after it: no search.
  if (!leaves_.empty() && !bytes.empty()) {
    std::vector<Chunk>& chunks = leaves_.rbegin()->second.chunks;
    Chunk& highest = chunks.back();
    const std::uint64_t end = std::uint64_t{address} + bytes.size();
    if (address >= highest.End() && (end - 1) / kBlockSize == address / kBlockSize) {
      if (highest.End() == address && address % kBlockSize != 0) {
        highest.Append(bytes);
      } else {
        Insert(std::prev(leaves_.end()), chunks.size(), Chunk::Of(address, bytes));
      }
      count_ += bytes.size();
      return std::nullopt;
    }
    // And so do records in falling order, below the lowest chunk and not touching it.
    const std::uint32_t lowest = leaves_.begin()->second.chunks.front().first;
    if ((end < lowest || (end == lowest && end % kBlockSize == 0)) && (end - 1) / kBlockSize == address / kBlockSize) {
      Insert(leaves_.begin(), 0, Chunk::Of(address, bytes));
      count_ += bytes.size();
      return std::nullopt;
    }
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const std::uint64_t at = std::uint64_t{address} + done;
    const std::uint64_t blockEnd = (at | (kBlockSize - 1)) + 1;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - done, blockEnd - at));
    if (auto clash = PutInBlock(static_cast<std::uint32_t>(at), bytes.subspan(done, take), policy)) return clash;
    done += take;
  }
  return std::nullopt;
}

std::optional<Overlap> DataImage::Put(std::uint32_t address, std::string_view bytes, OverlapPolicy policy) {
  return Put(address, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), policy);
}

std::optional<std::uint8_t> DataImage::At(std::uint32_t address) const {
  const auto [leaf, index] = ChunkFrom(leaves_, address);
  if (leaf == leaves_.end()) return std::nullopt;
  const Chunk& chunk = leaf->second.chunks[index];
  if (chunk.first > address) return std::nullopt;
  return chunk.Data()[address - chunk.first];
}

std::uint32_t DataImage::Lowest() const { return leaves_.begin()->second.chunks.front().first; }

std::uint32_t DataImage::Highest() const {
  return static_cast<std::uint32_t>(leaves_.rbegin()->second.chunks.back().End() - 1);
}

bool DataImage::operator==(const DataImage& other) const {
  // The chunks of a set of bytes are the same however they were stored; their leaves are not.
  if (count_ != other.count_) return false;
  auto a = leaves_.begin();
  auto b = other.leaves_.begin();
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (a != leaves_.end() && i == a->second.chunks.size()) ++a, i = 0;
    while (b != other.leaves_.end() && j == b->second.chunks.size()) ++b, j = 0;
    if (a == leaves_.end() || b == other.leaves_.end()) return a == leaves_.end() && b == other.leaves_.end();
    const Chunk& x = a->second.chunks[i++];
    const Chunk& y = b->second.chunks[j++];
    if (x.first != y.first || x.Size() != y.Size() || std::memcmp(x.Data(), y.Data(), x.Size()) != 0) return false;
  }
}

std::vector<ImageRun> DataImage::Runs(std::uint32_t first, std::uint32_t last) const {
  // Two passes: the runs' lengths first, so that each run's bytes are allocated once.
  std::vector<std::pair<std::uint32_t, std::size_t>> extents;
  std::uint64_t next = AddressSpace + 1;  // the address that would extend the last run
  ForEachPiece(first, last, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    if (start != next) extents.emplace_back(start, 0);
    extents.back().second += bytes.size();
    next = std::uint64_t{start} + bytes.size();
  });
  std::vector<ImageRun> result(extents.size());
  std::size_t run = 0;
  for (const auto& [start, length] : extents) {
    result[run].start = start;
    result[run++].bytes.reserve(length);
  }
  run = 0;
  ForEachPiece(first, last, [&](std::uint32_t, std::span<const std::uint8_t> bytes) {
    if (result[run].bytes.size() == extents[run].second) ++run;  // the pieces come in the same order
    result[run].bytes.insert(result[run].bytes.end(), bytes.begin(), bytes.end());
  });
  return result;
}

std::vector<ImageRun> DataImage::Runs() const { return Runs(0, 0xFFFFFFFF); }

std::vector<AddressRange> DataImage::Ranges() const {
  // Counted first: scattered records make millions of ranges, and a vector grown by doubling
  // would hold up to twice as many.
  std::size_t count = 0;
  std::uint64_t next = AddressSpace + 1;  // the address that would extend the last range
  ForEachPiece(0, 0xFFFFFFFF, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    if (start != next) ++count;
    next = std::uint64_t{start} + bytes.size();
  });
  std::vector<AddressRange> result;
  result.reserve(count);
  ForEachPiece(0, 0xFFFFFFFF, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    const auto last = static_cast<std::uint32_t>(start + (bytes.size() - 1));
    if (!result.empty() && std::uint64_t{result.back().last} + 1 == start) {
      result.back().last = last;
    } else {
      result.push_back({start, last});
    }
  });
  return result;
}

std::vector<std::uint8_t> DataImage::Flatten(std::uint32_t first, std::size_t length,
                                             std::uint8_t fill) const {
  std::vector<std::uint8_t> bytes(length, fill);
  if (length == 0) return bytes;
  const auto last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{first} + length - 1, AddressSpace - 1));
  ForEachPiece(first, last, [&](std::uint32_t start, std::span<const std::uint8_t> piece) {
    std::copy(piece.begin(), piece.end(), bytes.begin() + (start - first));
  });
  return bytes;
}

}  // namespace q19::datafile
