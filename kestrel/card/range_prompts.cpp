// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/card/range_prompts.h"

#include "kestrel/kit/boxes.h"

namespace q19::kestrel {
namespace {

// Asks for chip start, buffer start and length on three successive screen rows, and checks each
// answer before going on. The two starts come first because the preset and the upper limit of the
// length are derived from them. The caller's range is written only after all three answers pass,
// so a refusal leaves it unchanged.
constexpr std::uint8_t PromptAttr = 0x70;
constexpr int LengthWidth = 8;

}  // namespace

bool AskChipRange(KestrelContext& ctx, const RangePromptLayout& layout, ChipRange& range) {
  const std::int32_t chipSize = ctx.Chip().size;
  const HexAnswer chipStart = AskHexValue(ctx, "EPROM start address (hex):  ", layout.firstRow, layout.column,
                                          layout.addressWidth, "0", PromptAttr, layout.fieldAttr);
  if (Refused(ctx, chipStart, ErrorInAddress)) return false;
  if (chipStart.value < 0 || chipStart.value >= chipSize) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return false;
  }
  const HexAnswer bufferStart = AskHexValue(ctx, "Buffer start address (hex): ", layout.firstRow + 1, layout.column,
                                            layout.addressWidth, "0", PromptAttr, layout.fieldAttr);
  if (Refused(ctx, bufferStart, ErrorInAddress)) return false;
  if (layout.checkBufferStart && (bufferStart.value < 0 || bufferStart.value >= BufferSize)) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return false;
  }
  // For a chip of 0x10000 bytes, chip start 0 and buffer start 0x18000 in a buffer of 0x20000,
  // this is the smaller of 0x10000 and 0x8000.
  const std::int32_t longest = DefaultRangeLength(chipSize, chipStart.value, bufferStart.value);
  const HexAnswer length = AskHexValue(ctx, "Data length, bytes (hex):   ", layout.firstRow + 2, layout.column,
                                       LengthWidth, HexPreset(longest), PromptAttr, layout.fieldAttr);
  if (Refused(ctx, length, ErrorInDataLength)) return false;
  range = {chipStart.value, bufferStart.value, length.value > longest ? longest : length.value};
  return true;
}

}  // namespace q19::kestrel
