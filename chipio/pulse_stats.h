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
  std::uint64_t total = 0;               // 1 ms pulses of all bytes (the 8755A: its cycles)
  std::uint64_t overprogram = 0;         // the 2716 and 2732: overprogram pulses, one a series
  std::uint64_t overprogramMs = 0;       // their widths added up (3 x n ms each)
  std::uint32_t bytes = 0;               // bytes counted
  unsigned most = 0;                     // the most one byte took
  std::vector<std::int32_t> mostAt;      // the first addresses that took `most`, up to MostAtKept

  // A byte's pulses; `overprogramMs` is the width of its overprogram pulses, 0 for none.
  void Count(std::int32_t address, unsigned pulses, unsigned overprogramMs = 0, unsigned overprograms = 0);
  // The counts of a later stretch of the same write added to these.
  void Add(const PulseStats& later);
  double Average() const { return bytes == 0 ? 0.0 : static_cast<double>(total) / bytes; }
};

}  // namespace q19::chipio
