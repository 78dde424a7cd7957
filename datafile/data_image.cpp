// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_image.h"

#include <algorithm>
#include <bit>

namespace q19::datafile {

std::uint32_t DataImage::Page::Find(bool value, std::uint32_t from, std::uint32_t end) const {
  while (from < end) {
    const std::uint64_t word = value ? present[from / 64] : ~present[from / 64];
    const std::uint64_t ahead = word >> (from % 64);  // bit 0 is `from`
    if (ahead != 0) return std::min(end, from + static_cast<std::uint32_t>(std::countr_zero(ahead)));
    from = (from / 64 + 1) * 64;
  }
  return end;
}

std::uint32_t DataImage::Page::MarkRange(std::uint32_t begin, std::uint32_t end) {
  std::uint32_t added = 0;
  while (begin < end) {
    const std::uint32_t stop = std::min(end, (begin / 64 + 1) * 64);
    const std::uint32_t width = stop - begin;
    const std::uint64_t mask = (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1)
                               << (begin % 64);
    added += static_cast<std::uint32_t>(std::popcount(mask & ~present[begin / 64]));
    present[begin / 64] |= mask;
    begin = stop;
  }
  return added;
}

DataImage::Page& DataImage::PageAt(std::uint32_t key) {
  if (last_.page == nullptr || last_.key != key) {
    last_.page = &pages_[key];
    last_.key = key;
  }
  return *last_.page;
}

std::optional<Overlap> DataImage::Put(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                      OverlapPolicy policy) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    Page& page = PageAt(at >> kPageBits);
    const std::uint32_t begin = at & (kPageSize - 1);
    const std::uint32_t end =
        static_cast<std::uint32_t>(std::min<std::size_t>(kPageSize, begin + (bytes.size() - done)));
    std::uint32_t stop = end;  // where a clash stops the store
    std::optional<Overlap> clash;
    if (policy == OverlapPolicy::Refuse) {
      for (std::uint32_t i = page.Find(true, begin, end); i < end; i = page.Find(true, i + 1, end)) {
        const std::uint8_t value = bytes[done + (i - begin)];
        if (page.bytes[i] != value) {
          clash = Overlap{at + (i - begin), page.bytes[i], value};
          stop = i;
          break;
        }
      }
    }
    std::copy(bytes.begin() + done, bytes.begin() + done + (stop - begin), page.bytes.begin() + begin);
    count_ += page.MarkRange(begin, stop);
    if (clash) return clash;  // the page held the earlier value, so it is not empty
    done += end - begin;
  }
  return std::nullopt;
}

std::optional<Overlap> DataImage::Put(std::uint32_t address, std::string_view bytes, OverlapPolicy policy) {
  return Put(address, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), policy);
}

std::optional<std::uint8_t> DataImage::At(std::uint32_t address) const {
  const auto page = pages_.find(address >> kPageBits);
  if (page == pages_.end() || !page->second.Has(address & (kPageSize - 1))) return std::nullopt;
  return page->second.bytes[address & (kPageSize - 1)];
}

std::uint32_t DataImage::Lowest() const {
  const auto& [key, page] = *pages_.begin();
  for (std::uint32_t word = 0; word < page.present.size(); ++word) {
    if (page.present[word] != 0) {
      return (key << kPageBits) + word * 64 +
             static_cast<std::uint32_t>(std::countr_zero(page.present[word]));
    }
  }
  return key << kPageBits;  // not reached: no page is empty
}

std::uint32_t DataImage::Highest() const {
  const auto& [key, page] = *pages_.rbegin();
  for (std::uint32_t word = page.present.size(); word-- > 0;) {
    if (page.present[word] != 0) {
      return (key << kPageBits) + word * 64 + 63 -
             static_cast<std::uint32_t>(std::countl_zero(page.present[word]));
    }
  }
  return key << kPageBits;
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
  std::vector<AddressRange> result;
  for (const ImageRun& run : Runs()) {
    result.push_back({run.start, run.start + static_cast<std::uint32_t>(run.bytes.size() - 1)});
  }
  return result;
}

std::vector<std::uint8_t> DataImage::Flatten(std::uint32_t first, std::size_t length,
                                             std::uint8_t fill) const {
  std::vector<std::uint8_t> bytes(length, fill);
  if (length == 0) return bytes;
  const auto last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{first} + length - 1, AddressSpace - 1));
  for (const ImageRun& run : Runs(first, last)) {
    std::copy(run.bytes.begin(), run.bytes.end(), bytes.begin() + (run.start - first));
  }
  return bytes;
}

}  // namespace q19::datafile
