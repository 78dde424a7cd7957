// SPDX-License-Identifier: GPL-3.0-or-later
// The data image against the plainest model of it, a map from address to byte: any bytes
// as a list of stores (an address near one of a few 64 KiB block ends, a length, a value,
// a policy), each checked as it is made, and the whole image after every store. The
// addresses spread over 2 KiB at each block end, so that short stores with gaps between
// them make more chunks than one leaf holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "datafile/data_image.h"

namespace {

using namespace q19::datafile;

using Model = std::map<std::uint32_t, std::uint8_t>;

// The model's store, as DataImage::Put is told to do it.
std::optional<Overlap> ModelPut(Model& model, std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                                OverlapPolicy policy) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    const auto it = model.find(at);
    if (it != model.end() && it->second != bytes[i] && policy == OverlapPolicy::Refuse)
      return Overlap{at, it->second, bytes[i]};
    model[at] = bytes[i];
  }
  return std::nullopt;
}

void Check(const DataImage& image, const Model& model) {
  if (image.size() != model.size() || image.empty() != model.empty()) __builtin_trap();
  std::vector<AddressRange> ranges;
  for (const auto& [address, value] : model) {
    if (image.At(address) != value) __builtin_trap();
    if (!ranges.empty() && std::uint64_t{ranges.back().last} + 1 == address) {
      ranges.back().last = address;
    } else {
      ranges.push_back({address, address});
    }
  }
  if (image.Ranges() != ranges) __builtin_trap();
  if (!model.empty() && (image.Lowest() != model.begin()->first || image.Highest() != model.rbegin()->first))
    __builtin_trap();
  DataImage rebuilt;  // the same bytes stored at once give an equal image
  for (const auto& [address, value] : model) rebuilt.Put(address, std::vector<std::uint8_t>{value});
  if (!(rebuilt == image)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint32_t kBases[] = {0, 0xFC00, 0x1FC00, 0xFFFFF800};
  DataImage image;
  Model model;
  for (std::size_t at = 0; at + 4 <= size && model.size() < 4096;) {
    const std::uint8_t how = data[at];
    const std::uint32_t address = kBases[how & 3] + static_cast<std::uint32_t>((how >> 5) << 8 | data[at + 1]);
    std::size_t length = data[at + 2] % 64 + ((how & 4) ? 0x180 : 0);
    length = std::min<std::size_t>(length, 0x100000000ull - address);
    const auto policy = how & 8 ? OverlapPolicy::TakeLater : OverlapPolicy::Refuse;
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(data[at + 3] + ((how & 16) ? i : 0));
    at += 4;
    if (image.Put(address, bytes, policy) != ModelPut(model, address, bytes, policy)) __builtin_trap();
    Check(image, model);
  }
  return 0;
}
