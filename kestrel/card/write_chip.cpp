// SPDX-License-Identifier: GPL-3.0-or-later
// Code 20: the buffer range programmed into the chip byte by byte, then compared.
#include <string>

#include "chipio/program_range.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_menus.h"
#include "kestrel/card/chip_screen.h"
#include "kestrel/card/progress_bar.h"
#include "kestrel/card/range_prompts.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/status_line.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect WriteFrame{20, 5, 63, 9};
constexpr textui::Rect NotVerifiedFrame{21, 11, 62, 17};
constexpr std::uint8_t TextAttr = 0x70;

enum class CommandEnd {
  Done,     // every byte programmed, a key, or a blocked byte: the comparison follows
  Aborted,  // the user gave up on a byte that does not verify: no comparison
};

// " Impossible to write byte ": true when the user asks for another try with Enter.
bool AskRepeat(KestrelContext& ctx) {
  const ShellColours& shell = ctx.colours;
  ShellWindow box = OpenWindow(ctx, FramedWindow(NotVerifiedFrame, shell.warningBody,
                                                 shell.warningFrame, shell.warningFrame,
                                                 " Impossible to write byte "));
  if (!box) return false;
  ctx.Screen().SetCursorVisible(false);
  box->Write(2, 10, "Press Enter to repeat", shell.warningBody);
  box->Write(3, 20, "or", shell.warningBody);
  box->Write(4, 10, "any other key to abort", shell.warningBody);
  const textui::Key key = ctx.Keyboard().ReadKey();
  box.Close();
  return !ctx.Ending() && key == textui::keys::kEnter;
}

std::string BlockedMessage(std::int32_t address, std::uint8_t chipByte, std::uint8_t value) {
  return "Byte " + Hex8(static_cast<std::uint32_t>(address)) + " contains " + Hex2(chipByte) +
         ". Impossible to write " + Hex2(value) + ".";
}

// A key waiting before a byte stops the write (the key stays); a byte that does not verify
// asks whether to try it again.
class WriteWatch final : public CardObserver {
 public:
  WriteWatch(KestrelContext& ctx, ProgressBar& bar, std::uint8_t barAttr)
      : ctx_(ctx), bar_(bar), barAttr_(barAttr) {}
  void Progress(std::int32_t done, std::int32_t total) override {
    if (ProgressRedrawDue(done, total)) UpdateProgressBar(bar_, done, total, barAttr_);
  }
  bool StopRequested() override { return KeyWaiting(ctx_); }
  bool RetryByte(std::int32_t, std::uint8_t, std::uint8_t) override { return AskRepeat(ctx_); }

 private:
  KestrelContext& ctx_;
  ProgressBar& bar_;
  std::uint8_t barAttr_;
};

// Programs ctx.Range byte by byte; a blocked byte is told in the error box.
CommandEnd WriteRange(KestrelContext& ctx, ProgressBar& bar, std::uint8_t barAttr) {
  WriteWatch watch(ctx, bar, barAttr);
  const WriteResult result =
      ProgramRange(ctx.card, ctx.Range, ctx.Buffer(), ctx.settings.Option(QuickMode), watch);
  switch (result.end) {
    case WriteEnd::BitsBlocked:
      ShowErrorBox(ctx, BlockedMessage(result.address, result.chipByte, result.value));
      return CommandEnd::Done;
    case WriteEnd::NotVerified: return CommandEnd::Aborted;
    case WriteEnd::Done:
    case WriteEnd::Stopped: break;
  }
  return CommandEnd::Done;
}

}  // namespace

void WriteChip(KestrelContext& ctx) {
  std::uint8_t barAttr = 0x79;
  if (!ctx.IsColour) {
    ctx.colours.label = 0x07;
    barAttr = 0x7F;
  }
  std::string header = " Write to ";
  header.append(ctx.ChipTexts().name);
  ShellWindow window = OpenWindow(ctx, FramedWindow(WriteFrame, TextAttr, 0x7F, TextAttr, header));
  if (!window) return;
  ChipRange range;
  if (!AskChipRange(ctx, {6, 23, 5, true, ctx.colours.value}, range)) return;
  ctx.Range = range;

  const bool chosen = SelectVpp(ctx);
  ShowStatusLine(ctx);
  if (!chosen || ctx.Ending()) return;

  CommandEnd end = CommandEnd::Done;
  ShellWindow note;
  ProgressBar bar;
  {
    // The card idles before the windows close, on every way out, a given-up byte included.
    CardIdleGuard idle(ctx.card);
    ctx.card.PowerUp(ctx.settings.Option(WriteWithVcc6) ? 6 : 5);
    note = ShowBusyNote(ctx, "Writing...");
    if (!note) return;
    bar = OpenProgressBar(ctx, "Indicator of writing");
    if (!bar) return;
    end = WriteRange(ctx, bar, barAttr);
  }
  bar.Close();
  note.Close();
  window.Close();
  if (end == CommandEnd::Done && !ctx.Ending()) CompareChip(ctx);
}

}  // namespace q19::kestrel
