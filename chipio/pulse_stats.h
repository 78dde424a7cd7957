// SPDX-License-Identifier: GPL-3.0-or-later
// How many programming pulses the bytes of a write took: a tired chip needs more before it
// fails to program at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace q19::chipio {

struct PulseStats {
  static constexpr std::size_t MostAtKept = 8;

  std::vector<std::uint32_t> histogram;  // [n]: bytes that took n pulses (0: skipped by Quick mode)
  std::uint64_t total = 0;               // pulses of all bytes
  std::uint32_t bytes = 0;               // bytes counted
  unsigned most = 0;                     // the most one byte took
  std::vector<std::int32_t> mostAt;      // the first addresses that took `most`, up to MostAtKept

  void Count(std::int32_t address, unsigned pulses);
  double Average() const { return bytes == 0 ? 0.0 : static_cast<double>(total) / bytes; }
};

}  // namespace q19::chipio
