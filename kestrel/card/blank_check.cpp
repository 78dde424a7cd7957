// Code 30: the whole chip read pass after pass until a key, counting erased and dirty bytes.
#include <string>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_screen.h"
#include "kestrel/shell/boxes.h"
#include "kestrel/shell/context.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect BlankCheckFrame{22, 8, 58, 18};
constexpr std::uint8_t TextAttr = 0x70;
constexpr std::uint8_t ErasedByte = 0xFF;
constexpr int CountColumn = 4;
constexpr int PassesOkRow = 3, PassesNotOkRow = 4, ErasedRow = 6, DirtyRow = 7;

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

struct BlankCounts {
  std::uint32_t passesOk = 0;
  std::uint32_t passesNotOk = 0;
  std::uint32_t erased = 0;  // of the last complete pass
  std::uint32_t dirty = 0;
};

void DrawLabels(ShellWindow& window, const BlankCheckColours& colours) {
  window->write(9, 1, "       Press any key to stop       ", colours.hint);
  window->write(2, 10, "Global results:", TextAttr);
  window->write(3, 13, "- test OK", TextAttr);
  window->write(4, 13, "- test not OK", TextAttr);
  window->write(5, 10, "Last test results:", TextAttr);
  window->write(6, 13, "- bytes 'FF'", TextAttr);
  window->write(7, 13, "- dirty bytes", TextAttr);
}

// A row whose count is 0 on a failure line keeps what it showed before.
void ShowCounts(ShellWindow& window, const BlankCounts& counts, const BlankCheckColours& colours) {
  window->write(PassesOkRow, CountColumn, PassCountText(counts.passesOk), colours.success);
  if (counts.passesNotOk != 0) {
    window->write(PassesNotOkRow, CountColumn, PassCountText(counts.passesNotOk), colours.failure);
  }
  window->write(ErasedRow, CountColumn, PassCountText(counts.erased), colours.success);
  if (counts.dirty != 0) {
    window->write(DirtyRow, CountColumn, PassCountText(counts.dirty), colours.failure);
  }
}

// One pass over the whole chip; false when a key stopped it (the pass then counts nothing).
bool BlankPass(KestrelContext& ctx, BlankCounts& counts) {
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
  counts.erased = erased;
  counts.dirty = dirty;
  ++(dirty == 0 ? counts.passesOk : counts.passesNotOk);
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
    BlankCounts counts;
    while (!KeyWaiting(ctx)) {
      if (!BlankPass(ctx, counts)) break;
      ShowCounts(window, counts, colours);
    }
    TakeStopKey(ctx);
  }
  window.close();
}

}  // namespace q19::kestrel
