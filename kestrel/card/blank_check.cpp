// SPDX-License-Identifier: GPL-3.0-or-later
// Code 30: the whole chip read pass after pass until a key, counting erased and dirty bytes.
#include <string>

#include "chipio/verify_pass.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_screen.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect BlankCheckFrame{22, 8, 58, 18};
constexpr std::uint8_t TextAttr = 0x70;

struct BlankCheckColours {
  std::uint8_t hint, success, failure;
};

// The failure colour is the shell's warning-body entry, as in the comparison: on a display
// that is not a colour display it takes its monochrome value here and keeps it for the run.
BlankCheckColours PrepareColours(KestrelContext& ctx) {
  if (!ctx.IsColour) ctx.colours.warningBody = 0x70;
  if (ctx.IsColour) return {0x1F, 0x20, ctx.colours.warningBody};
  return {0x7F, 0x70, ctx.colours.warningBody};
}

void DrawLabels(ShellWindow& window, const BlankCheckColours& colours) {
  window->Write(9, 1, "       Press any key to stop       ", colours.hint);
  DrawPassLabels(window, {"- test OK", "- test not OK", "- bytes 'FF'", "- dirty bytes"}, TextAttr);
}

// A key stops a pass between two bytes.
class KeyStops final : public CardObserver {
 public:
  explicit KeyStops(KestrelContext& ctx) : ctx_(ctx) {}
  bool StopRequested() override { return KeyWaiting(ctx_); }

 private:
  KestrelContext& ctx_;
};

}  // namespace

void BlankCheck(KestrelContext& ctx) {
  const BlankCheckColours colours = PrepareColours(ctx);
  std::string header = " Test ";
  header.append(ctx.ChipTexts().name);
  ShellWindow window = OpenWindow(ctx, FramedWindow(BlankCheckFrame, TextAttr, 0x7F, TextAttr, header));
  if (ctx.Ending()) return;
  ctx.Screen().SetCursorVisible(false);
  DrawLabels(window, colours);
  {
    CardIdleGuard idle(ctx.card);
    ctx.card.PowerUp(5);
    PassCounts counts;
    KeyStops watch(ctx);
    while (!KeyWaiting(ctx)) {
      // Erased bytes count as good; a pass a key stopped counts nothing.
      const PassResult pass = BlankPass(ctx.card, ctx.Chip().size, watch);
      if (!pass.complete) break;
      counts.CountPass(pass.same, pass.different);
      ShowPassCounts(window, counts, colours.success, colours.failure);
    }
    TakeStopKey(ctx);
  }
  window.Close();
}

}  // namespace q19::kestrel
