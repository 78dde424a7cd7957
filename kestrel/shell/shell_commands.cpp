#include "kestrel/shell/shell_commands.h"

#include "kestrel/card/chip_commands.h"
#include "kestrel/shell/boxes.h"
#include "kestrel/shell/context.h"
#include "kestrel/shell/status_line.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect kReadFrame{20, 7, 60, 11};
constexpr std::uint8_t kPromptAttr = 0x70;
constexpr int kPromptColumn = 22;

}  // namespace

void ReadAllContents(KestrelContext& ctx) {
  ctx.Range = {0, 0, ctx.chip().size};
  ReadChipRange(ctx);
}

// Each message ends the command; the window closes after it.
void ReadPartial(KestrelContext& ctx) {
  ShellWindow window = OpenWindow(ctx, FramedWindow(kReadFrame, 0x70, 0x7F, 0x70, " Read EPROM "));
  if (!window) return;
  const std::uint8_t field = ctx.colours.value;
  const std::int32_t chipSize = ctx.chip().size;

  const HexAnswer start =
      AskHexValue(ctx, "EPROM start address (hex):  ", 8, kPromptColumn, 6, "0", kPromptAttr, field);
  if (start.kind == HexAnswer::Cancelled) return;
  if (start.kind == HexAnswer::Bad) {
    ShowErrorBox(ctx, ErrorInAddress);
    return;
  }
  if (start.value >= chipSize) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return;
  }

  const HexAnswer bufferStart =
      AskHexValue(ctx, "Buffer start address (hex): ", 9, kPromptColumn, 6, "0", kPromptAttr, field);
  if (bufferStart.kind == HexAnswer::Cancelled) return;
  if (bufferStart.kind == HexAnswer::Bad) {
    ShowErrorBox(ctx, ErrorInAddress);
    return;
  }

  // Signed: a buffer start past the buffer's end makes the default, and so the read, empty.
  std::int32_t fallback = chipSize - start.value;
  if (fallback > BufferSize - bufferStart.value) fallback = BufferSize - bufferStart.value;
  const HexAnswer length = AskHexValue(ctx, "Data length, bytes (hex):   ", 10, kPromptColumn, 8,
                                       HexPreset(fallback), kPromptAttr, field);
  if (length.kind == HexAnswer::Cancelled) return;
  if (length.kind == HexAnswer::Bad) {
    ShowErrorBox(ctx, ErrorInDataLength);
    return;
  }

  window.close();
  ctx.Range = {start.value, bufferStart.value, length.value > fallback ? fallback : length.value};
  ReadChipRange(ctx);
}

// The buffer is not touched.
void SetChipType(KestrelContext& ctx) {
  const auto index = static_cast<std::uint8_t>(ctx.CommandCode - 51);
  if (index >= ChipTypeCount) return;
  if (ctx.Is8751 || index == Chip8751) ctx.MenuRedrawPending = true;
  ctx.settings.ChipIndex = index;
  ctx.Is8751 = index == Chip8751;
  ShowStatusLine(ctx);
}

void SetFileFormat(KestrelContext& ctx) {
  ctx.settings.FileFormat = static_cast<std::uint8_t>(ctx.CommandCode - 91);
  ShowStatusLine(ctx);
}

// 100 + 2i chooses "1. On" of option i, 101 + 2i "2. Off"; anything else changes nothing.
void SetOptionFromMenu(KestrelContext& ctx) {
  const std::uint32_t key = RunOptionsMenu(ctx);
  if (key < 100 || key > 107) return;
  const auto option = static_cast<OptionIndex>((key - 100) / 2);
  ctx.settings.setOption(option, key % 2 == 0);
}

}  // namespace q19::kestrel
