// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_image.h"

#include <algorithm>

namespace q19::datafile {

namespace {

// Appends to a chunk, growing it by doubling up to its block's size, so that a full block's
// chunk holds its 64 KiB and no more.
void Append(std::string& chunk, std::span<const std::uint8_t> bytes, std::size_t most) {
  const std::size_t needed = chunk.size() + bytes.size();
  // Callers keep a chunk inside one block, so `needed` stays within `most` and the cap never asks
  // for too little. With a capacity of 40000 and 40100 bytes needed, doubling would give 80000 and
  // the cap makes it 65536.
  if (needed > chunk.capacity()) chunk.reserve(std::min(most, std::max(needed, 2 * chunk.capacity())));
  chunk.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

DataImage::Chunks::const_iterator DataImage::ChunkFrom(std::uint32_t address) const {
  // This is the first chunk that starts after `address`, so only the one before it can hold the
  // address. With chunks at 0x100..0x10F and 0x200..0x20F, address 0x10F steps back to the first
  // and 0x110 stays at the second.
  auto it = chunks_.upper_bound(address);
  if (it != chunks_.begin() && EndOf(*std::prev(it)) > address) --it;
  return it;
}

DataImage::Chunks::iterator DataImage::FillGap(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                               Chunks::iterator next) {
  // A chunk that ends right at the gap is extended, except at the start of a block: bytes at
  // 0x10000 open a new chunk even when another ends at 0xFFFF, since no chunk crosses a block
  // boundary.
  Chunks::iterator chunk = chunks_.end();
  if (next != chunks_.begin() && address % kBlockSize != 0 && EndOf(*std::prev(next)) == address)
    chunk = std::prev(next);
  if (chunk == chunks_.end()) chunk = chunks_.emplace_hint(next, address, std::string());
  Append(chunk->second, bytes, kBlockSize);
  const std::uint64_t end = EndOf(*chunk);
  // When the filled gap now touches the next chunk in the same block, the two become one. That
  // erases `next`, so the caller must go on from the returned iterator and not the one it passed
  // in.
  if (next != chunks_.end() && next->first == end && end % kBlockSize != 0) {
    Append(chunk->second, BytesOf(next->second), kBlockSize);
    chunks_.erase(next);
  }
  return chunk;
}

std::optional<Overlap> DataImage::PutInBlock(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                             OverlapPolicy policy) {
  // Kept in 64 bits, because a store up to the top address ends at 0x100000000, which 32 bits
  // would wrap to 0.
  const std::uint64_t end = std::uint64_t{address} + bytes.size();
  auto it = chunks_.upper_bound(address);
  if (it != chunks_.begin() && EndOf(*std::prev(it)) > address) --it;
  // Each turn takes one stretch that is either held or missing. Storing 0x0C..0x1B over a chunk at
  // 0x10..0x17 fills 0x0C..0x0F and joins it to the chunk, checks or replaces the 8 held bytes,
  // then appends 0x18..0x1B. One chunk is left and count_ has grown by 8.
  for (std::uint64_t at = address; at < end;) {
    const std::span<const std::uint8_t> from = bytes.subspan(static_cast<std::size_t>(at - address));
    if (it != chunks_.end() && it->first <= at) {  // bytes already there
      const auto n = static_cast<std::size_t>(std::min(end, EndOf(*it)) - at);
      char* held = it->second.data() + (at - it->first);
      if (policy == OverlapPolicy::Refuse) {
        for (std::size_t i = 0; i < n; ++i) {
          const auto earlier = static_cast<std::uint8_t>(held[i]);
          if (earlier != from[i]) return Overlap{static_cast<std::uint32_t>(at + i), earlier, from[i]};
        }
      } else {
        std::copy_n(from.begin(), n, held);
      }
      at += n;
      ++it;
      continue;
    }
    const std::uint64_t gapEnd = it == chunks_.end() ? end : std::min<std::uint64_t>(end, it->first);
    const auto n = static_cast<std::size_t>(gapEnd - at);
    it = FillGap(static_cast<std::uint32_t>(at), from.first(n), it);
    // Only gap bytes are new addresses, so held ones do not count. Adding them here, gap by gap,
    // keeps count_ right when a later stretch returns a clash.
    count_ += n;
    at = gapEnd;
    if (EndOf(*it) <= at) ++it;  // else the chunk after the gap was joined to it: look at it again
  }
  return std::nullopt;
}

std::optional<Overlap> DataImage::Put(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                      OverlapPolicy policy) {
  // Records in address order, as linkers write them, extend the highest chunk: no search.
  if (!chunks_.empty() && !bytes.empty()) {
    const auto highest = std::prev(chunks_.end());
    const std::uint64_t end = std::uint64_t{address} + bytes.size();
    // Nothing lies above the highest chunk, so there is no clash to look for, but the store must
    // stay in that chunk's block: 16 bytes at 0xFFF8 run to 0x10007 and take the loop below.
    if (EndOf(*highest) == address && address % kBlockSize != 0 && (end - 1) / kBlockSize == address / kBlockSize) {
      Append(highest->second, bytes, kBlockSize);
      count_ += bytes.size();
      return std::nullopt;
    }
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const std::uint64_t at = std::uint64_t{address} + done;
    // Setting the low 16 bits gives the block's last address: for 0x1FFF0 the block ends at
    // 0x20000, so this turn takes at most 16 bytes.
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
  const auto it = ChunkFrom(address);
  // ChunkFrom gives the next chunk when none holds the address, so one that starts above it means
  // a gap.
  if (it == chunks_.end() || it->first > address) return std::nullopt;
  return static_cast<std::uint8_t>(it->second[address - it->first]);
}

std::uint32_t DataImage::Lowest() const { return chunks_.begin()->first; }

std::uint32_t DataImage::Highest() const {
  const auto& [first, bytes] = *chunks_.rbegin();
  // One is taken off the size before the addition, so a chunk that ends at 0xFFFFFFFF gives that
  // address without wrapping.
  return first + static_cast<std::uint32_t>(bytes.size() - 1);
}

std::vector<ImageRun> DataImage::Runs(std::uint32_t first, std::uint32_t last) const {
  // Two passes: the runs' lengths first, so that each run's bytes are allocated once.
  std::vector<std::pair<std::uint32_t, std::size_t>> extents;
  std::uint64_t next = AddressSpace + 1;  // the address that would extend the last run
  ForEachPiece(first, last, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    // The initial `next` is above every 32-bit address, so the first piece opens a run and back()
    // is never called on an empty vector.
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
    // A run that has reached its length from the first pass is complete, so this piece opens the
    // next one. Pieces are not empty, so the first one finds run 0 still short.
    if (result[run].bytes.size() == extents[run].second) ++run;  // the pieces come in the same order
    result[run].bytes.insert(result[run].bytes.end(), bytes.begin(), bytes.end());
  });
  return result;
}

std::vector<ImageRun> DataImage::Runs() const { return Runs(0, 0xFFFFFFFF); }

std::vector<AddressRange> DataImage::Ranges() const {
  std::vector<AddressRange> result;
  ForEachPiece(0, 0xFFFFFFFF, [&](std::uint32_t start, std::span<const std::uint8_t> bytes) {
    const auto last = static_cast<std::uint32_t>(start + (bytes.size() - 1));
    // Pieces that meet at a block boundary, such as one ending at 0xFFFF and one starting at
    // 0x10000, become one range.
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
  // Must come before `last` is worked out: with first and length both 0 the subtraction would wrap
  // and be clamped to 0xFFFFFFFF, and every piece would be copied into an empty vector.
  if (length == 0) return bytes;
  const auto last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{first} + length - 1, AddressSpace - 1));
  // Addresses past the top of the address space were cut from `last`, so their places in the
  // result keep `fill`.
  ForEachPiece(first, last, [&](std::uint32_t start, std::span<const std::uint8_t> piece) {
    std::copy(piece.begin(), piece.end(), bytes.begin() + (start - first));
  });
  return bytes;
}

}  // namespace q19::datafile
