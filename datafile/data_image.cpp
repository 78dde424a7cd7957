#include "datafile/data_image.h"

#include <algorithm>
#include <bit>

namespace q19::datafile {

std::optional<Overlap> DataImage::put(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                      OverlapPolicy policy) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    Page& page = pages_[at >> kPageBits];
    const std::uint32_t begin = at & (kPageSize - 1);
    const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::size_t>(kPageSize, begin + (bytes.size() - done)));
    for (std::uint32_t i = begin; i < end; ++i, ++done) {
      const std::uint8_t value = bytes[done];
      if (page.has(i)) {
        if (page.bytes[i] != value && policy == OverlapPolicy::Refuse) {
          return Overlap{at + (i - begin), page.bytes[i], value};
        }
      } else {
        page.mark(i);
        ++count_;
      }
      page.bytes[i] = value;
    }
  }
  return std::nullopt;
}

std::optional<Overlap> DataImage::put(std::uint32_t address, std::string_view bytes, OverlapPolicy policy) {
  return put(address, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), policy);
}

std::optional<std::uint8_t> DataImage::at(std::uint32_t address) const {
  const auto page = pages_.find(address >> kPageBits);
  if (page == pages_.end() || !page->second.has(address & (kPageSize - 1))) return std::nullopt;
  return page->second.bytes[address & (kPageSize - 1)];
}

std::uint32_t DataImage::lowest() const {
  const auto& [key, page] = *pages_.begin();
  for (std::uint32_t word = 0; word < page.present.size(); ++word) {
    if (page.present[word] != 0) {
      return (key << kPageBits) + word * 64 + static_cast<std::uint32_t>(std::countr_zero(page.present[word]));
    }
  }
  return key << kPageBits;  // not reached: no page is empty
}

std::uint32_t DataImage::highest() const {
  const auto& [key, page] = *pages_.rbegin();
  for (std::uint32_t word = page.present.size(); word-- > 0;) {
    if (page.present[word] != 0) {
      return (key << kPageBits) + word * 64 + 63 - static_cast<std::uint32_t>(std::countl_zero(page.present[word]));
    }
  }
  return key << kPageBits;
}

std::vector<ImageRun> DataImage::runs(std::uint32_t first, std::uint32_t last) const {
  std::vector<ImageRun> result;
  if (first > last) return result;
  std::uint64_t next = AddressSpace + 1;  // the address that would extend the last run
  for (auto it = pages_.lower_bound(first >> kPageBits); it != pages_.end() && it->first <= (last >> kPageBits); ++it) {
    const std::uint32_t base = it->first << kPageBits;
    const std::uint32_t begin = std::max(first, base) - base;
    const std::uint32_t end = std::min<std::uint64_t>(last, base + std::uint64_t{kPageSize} - 1) - base;
    for (std::uint32_t i = begin; i <= end; ++i) {
      if (!it->second.has(i)) continue;
      const std::uint32_t address = base + i;
      if (address != next) result.push_back({address, {}});
      result.back().bytes.push_back(it->second.bytes[i]);
      next = std::uint64_t{address} + 1;
    }
  }
  return result;
}

std::vector<ImageRun> DataImage::runs() const { return runs(0, 0xFFFFFFFF); }

std::vector<AddressRange> DataImage::ranges() const {
  std::vector<AddressRange> result;
  for (const ImageRun& run : runs()) {
    result.push_back({run.start, run.start + static_cast<std::uint32_t>(run.bytes.size() - 1)});
  }
  return result;
}

std::vector<std::uint8_t> DataImage::flatten(std::uint32_t first, std::size_t length, std::uint8_t fill) const {
  std::vector<std::uint8_t> bytes(length, fill);
  if (length == 0) return bytes;
  const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + length - 1, AddressSpace - 1));
  for (const ImageRun& run : runs(first, last)) {
    std::copy(run.bytes.begin(), run.bytes.end(), bytes.begin() + (run.start - first));
  }
  return bytes;
}

}  // namespace q19::datafile
