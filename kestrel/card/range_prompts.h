// SPDX-License-Identifier: GPL-3.0-or-later
// The three prompts of a chip command's range: chip start, buffer start, data length.
#pragma once

#include <cstdint>

#include "kestrel/kit/context.h"

namespace q19::kestrel {

struct RangePromptLayout {
  int firstRow;              // screen row of the chip start prompt; the others follow
  int column;                // screen column of the prompt texts
  int addressWidth;          // field width of the two addresses (the length takes 8)
  bool checkBufferStart;     // refuse a buffer start past the buffer's end
  std::uint8_t fieldAttr;    // the edit fields
};

// The default length: what is left of the chip from its start, but no more than what is
// left of the buffer (signed, so a buffer start past the end makes it 0 or negative).
constexpr std::int32_t DefaultRangeLength(std::int32_t chipSize, std::int32_t chipStart,
                                          std::int32_t bufferStart) {
  const std::int32_t chipRest = chipSize - chipStart;
  const std::int32_t bufferRest = BufferSize - bufferStart;
  return chipRest < bufferRest ? chipRest : bufferRest;
}

// Asks the three values into `range` (a longer length is cut to the default). False after
// Escape or after a refused value, whose message has then been shown in the error box.
bool AskChipRange(KestrelContext& ctx, const RangePromptLayout& layout, ChipRange& range);

}  // namespace q19::kestrel
