// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/shell_commands.h"

#include "kestrel/card/chip_commands.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/status_line.h"

namespace q19::kestrel {

// Carries out menu choices that change settings rather than data: each stores the new value in the
// context, and the chip type and file format also redraw the status line.
void SetChipType(KestrelContext& ctx, std::uint8_t index) {
  if (index >= ChipTypeCount) return;
  // Must run before Is8751 is updated: switching from 8751 to 2716 needs the old value to ask for
  // the redraw.
  if (ctx.Is8751 || index == Chip8751) ctx.MenuRedrawPending = true;
  SetChipIndex(ctx, index);
  ctx.Is8751 = index == Chip8751;
  ShowStatusLine(ctx);
}

void SetFileFormat(KestrelContext& ctx, std::uint8_t format) {
  ctx.settings.FileFormat = format;
  ShowStatusLine(ctx);
}

// 100 + 2i chooses "1. On" of option i, 101 + 2i "2. Off"; anything else changes nothing.
void SetOptionFromMenu(KestrelContext& ctx) {
  const std::uint32_t key = RunOptionsMenu(ctx);
  if (key < 100 || key > 107) return;
  const auto option = static_cast<OptionIndex>((key - 100) / 2);
  ctx.settings.SetOption(option, key % 2 == 0);
}

}  // namespace q19::kestrel
