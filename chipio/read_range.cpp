// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/read_range.h"

namespace q19::chipio {

// Copies chip bytes to the buffer in ascending order, both start addresses advanced by one offset;
// an empty range touches neither chip nor buffer.
void ReadRange(CardPorts& card, const ChipRange& range, datafile::DataBuffer& buffer,
               CardObserver& observer) {
  for (std::int32_t count = 0; count < range.RangeLength; ++count) {
    buffer.PutBufferByte(range.BufferStart + count, card.ReadChipByte(range.ChipStart + count));
    observer.Progress(count + 1, range.RangeLength);
  }
}

}  // namespace q19::chipio
