#include "kestrel/card/range_prompts.h"

#include "kestrel/shell/boxes.h"

namespace q19::kestrel {
namespace {

constexpr std::uint8_t PromptAttr = 0x70;
constexpr int LengthWidth = 8;

// The answer's value, or the message shown when it does not parse; false either way but Ok.
bool Answered(KestrelContext& ctx, const HexAnswer& answer, std::string_view badMessage,
              std::int32_t& value) {
  if (answer.kind == HexAnswer::Ok) {
    value = answer.value;
    return true;
  }
  if (answer.kind == HexAnswer::Bad) ShowErrorBox(ctx, badMessage);
  return false;
}

}  // namespace

bool AskChipRange(KestrelContext& ctx, const RangePromptLayout& layout, ChipRange& range) {
  const std::int32_t chipSize = ctx.chip().size;
  std::int32_t chipStart = 0;
  if (!Answered(ctx,
                AskHexValue(ctx, "EPROM start address (hex):  ", layout.firstRow, layout.column,
                            layout.addressWidth, "0", PromptAttr, layout.fieldAttr),
                ErrorInAddress, chipStart)) {
    return false;
  }
  if (chipStart < 0 || chipStart >= chipSize) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return false;
  }
  std::int32_t bufferStart = 0;
  if (!Answered(ctx,
                AskHexValue(ctx, "Buffer start address (hex): ", layout.firstRow + 1,
                            layout.column, layout.addressWidth, "0", PromptAttr, layout.fieldAttr),
                ErrorInAddress, bufferStart)) {
    return false;
  }
  if (layout.checkBufferStart && (bufferStart < 0 || bufferStart >= BufferSize)) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return false;
  }
  const std::int32_t longest = DefaultRangeLength(chipSize, chipStart, bufferStart);
  std::int32_t length = 0;
  if (!Answered(ctx,
                AskHexValue(ctx, "Data length, bytes (hex):   ", layout.firstRow + 2,
                            layout.column, LengthWidth, HexPreset(longest), PromptAttr,
                            layout.fieldAttr),
                ErrorInDataLength, length)) {
    return false;
  }
  range = {chipStart, bufferStart, length > longest ? longest : length};
  return true;
}

}  // namespace q19::kestrel
