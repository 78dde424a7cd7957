// SPDX-License-Identifier: GPL-3.0-or-later
// An Intel HEX file: any bytes. The first byte chooses the piece size in which the text
// arrives and the range loaded; the load never stores outside that range and ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "datafile/intel_hex_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::datafile;
  if (size == 0) return 0;
  constexpr HexLoadRange kRanges[] = {
      {0, 0, BufferSize}, {0x104, 0, 0x10}, {0x10000, 0x1FF00, 0x100}, {0, 0x100, 0x20}, {0xFFFFF, 0, BufferSize}, {5, 5, -1},
  };
  const HexLoadRange& range = kRanges[data[0] % std::size(kRanges)];
  const std::size_t chunk = 1 + data[0] / std::size(kRanges);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto buffer = DataBuffer::AllocateBuffer();
  MemoryReader source(text, chunk);
  TextLineReader reader(source, LongestHexRecord);
  LoadHexRecords(reader, range, *buffer);
  // Every byte outside [first, last) is still erased.
  const std::span<const std::uint8_t> bytes = std::as_const(*buffer).Bytes();
  const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(range.BufferStart, 0, BufferSize));
  const auto last = static_cast<std::size_t>(
      std::clamp<std::int64_t>(std::int64_t{range.BufferStart} + range.RangeLength, first, BufferSize));
  const auto erased = [](std::span<const std::uint8_t> part) {
    return std::all_of(part.begin(), part.end(), [](std::uint8_t b) { return b == 0xFF; });
  };
  if (!erased(bytes.first(first)) || !erased(bytes.subspan(last))) __builtin_trap();
  return 0;
}
