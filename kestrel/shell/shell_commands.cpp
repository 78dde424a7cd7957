#include "kestrel/shell/shell_commands.h"

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/range_prompts.h"
#include "kestrel/shell/boxes.h"
#include "kestrel/shell/context.h"
#include "kestrel/shell/status_line.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect kReadFrame{20, 7, 60, 11};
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
  // A buffer start past the buffer's end makes the default length, and so the read, empty.
  ChipRange range;
  if (!AskChipRange(ctx, {8, kPromptColumn, 6, false, ctx.colours.value}, range)) return;
  window.close();
  ctx.Range = range;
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
