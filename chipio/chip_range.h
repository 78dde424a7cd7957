// SPDX-License-Identifier: GPL-3.0-or-later
// The range every chip operation works on: chip addresses and the buffer addresses that
// match them. Signed, so that differences can go negative.
#pragma once

#include <cstdint>

namespace q19::chipio {

struct ChipRange {
  std::int32_t ChipStart = 0;
  std::int32_t BufferStart = 0;
  std::int32_t RangeLength = 0;  // 0 or negative: an empty range
};

}  // namespace q19::chipio
