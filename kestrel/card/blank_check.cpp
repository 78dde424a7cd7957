// Code 30: the whole chip read pass after pass until a key, counting erased and dirty bytes.
#include <string>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_screen.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect BlankCheckFrame{22, 8, 58, 18};
constexpr std::uint8_t TextAttr = 0x70;
constexpr std::uint8_t ErasedByte = 0xFF;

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
  window->write(9, 1, "       Press any key to stop       ", colours.hint);
  DrawPassLabels(window, {"- test OK", "- test not OK", "- bytes 'FF'", "- dirty bytes"}, TextAttr);
}

// One pass over the whole chip, erased bytes counting as good; false when a key stopped it
// (the pass then counts nothing).
bool BlankPass(KestrelContext& ctx, PassCounts& counts) {
  const std::int32_t size = ctx.chip().size;
  std::uint32_t erased = 0;
  std::uint32_t dirty = 0;
  for (std::int32_t address = 0; address < size; ++address) {
    if (KeyWaiting(ctx)) return false;
    if (ctx.card.ReadChipByte(address) == ErasedByte) {
      ++erased;
    } else {
      ++dirty;
    }
  }
  counts.CountPass(erased, dirty);
  return true;
}

}  // namespace

void BlankCheck(KestrelContext& ctx) {
  const BlankCheckColours colours = PrepareColours(ctx);
  std::string header = " Test ";
  header.append(ctx.chip().name);
  ShellWindow window = OpenWindow(ctx, FramedWindow(BlankCheckFrame, TextAttr, 0x7F, TextAttr, header));
  if (ctx.ending()) return;
  ctx.screen().setCursorVisible(false);
  DrawLabels(window, colours);
  {
    CardIdleGuard idle(ctx.card);
    ctx.card.PowerUp(5);
    PassCounts counts;
    while (!KeyWaiting(ctx)) {
      if (!BlankPass(ctx, counts)) break;
      ShowPassCounts(window, counts, colours.success, colours.failure);
    }
    TakeStopKey(ctx);
  }
  window.close();
}

}  // namespace q19::kestrel
