// SPDX-License-Identifier: GPL-3.0-or-later
// Code 110: the 8751's lock, a 0x00 programmed one past its 4 KB of program memory.
#include "chipio/program_chip.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_menus.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/shell_window.h"
#include "kestrel/kit/status_line.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect ConfirmFrame{20, 10, 62, 15};
constexpr std::int32_t LockAddress = 0x1000;
constexpr std::uint8_t LockValue = 0x00;

bool Confirmed(KestrelContext& ctx) {
  ShellWindow box = OpenWindow(ctx, FramedWindow(ConfirmFrame, 0x4E, 0x4F, 0x4F, " Are you sure? "));
  if (!box) return false;
  ctx.Screen().SetCursorVisible(false);
  box->Write(2, 9, "Press ENTER for protect", 0xCF);
  box->Write(3, 9, "Any other key for ABORT", 0x4E);
  const textui::Key key = ctx.Keyboard().ReadKey();
  box.Close();
  return !ctx.Ending() && key == textui::keys::kEnter;
}

}  // namespace

// The result is not shown: the lock cannot be read back.
void SetProtection(KestrelContext& ctx) {
  if (ctx.settings.ChipIndex != Chip8751) return;
  if (!Confirmed(ctx)) return;
  const bool chosen = SelectVpp(ctx);
  ShowStatusLine(ctx);  // as after a write's Vpp choice, so the line never shows a stale voltage
  if (!chosen || ctx.Ending()) return;
  CardIdleGuard idle(ctx.card);
  ctx.card.PowerUp(ctx.settings.Option(WriteWithVcc6) ? 6 : 5);
  ProgramChipByte(ctx.card, ctx.Chip(), LockAddress, LockValue);
}

}  // namespace q19::kestrel
