// SPDX-License-Identifier: GPL-3.0-or-later
// Code 11 and 12: the chip range into the buffer, under the progress bar.
#include "chipio/read_range.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/progress_bar.h"
#include "kestrel/card/range_prompts.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr std::uint8_t ReadBarAttr = 0x72;
constexpr textui::Rect kReadFrame{20, 7, 60, 11};
constexpr int kPromptColumn = 22;

// The bar is redrawn at the counts of bytes read before the current one: 0, 100, 200, ...
class ReadBar final : public CardObserver {
 public:
  explicit ReadBar(ProgressBar& bar) : bar_(bar) {}
  void Progress(std::int32_t done, std::int32_t total) override {
    if (ProgressRedrawDue(done - 1, total)) UpdateProgressBar(bar_, done - 1, total, ReadBarAttr);
  }

 private:
  ProgressBar& bar_;
};

}  // namespace

// Keys pressed meanwhile do not stop the read: they wait for the main loop to throw them
// away. Whatever the card returns is stored; nothing is verified.
void ReadChipRange(KestrelContext& ctx) {
  ShellWindow note = ShowBusyNote(ctx, "Reading...");
  if (ctx.Ending()) return;
  ProgressBar bar = OpenProgressBar(ctx, "Indicator of reading");
  if (ctx.Ending()) return;
  {
    CardIdleGuard idle(ctx.card);
    ctx.card.PowerUp(5);
    ReadBar watch(bar);
    ReadRange(ctx.card, ctx.Range, ctx.Buffer(), watch);
  }
  bar.Close();
  note.Close();
}

void ReadAllContents(KestrelContext& ctx) {
  ctx.Range = {0, 0, ctx.Chip().size};
  ReadChipRange(ctx);
}

// Each message ends the command; the window closes after it.
void ReadPartial(KestrelContext& ctx) {
  ShellWindow window = OpenWindow(ctx, FramedWindow(kReadFrame, 0x70, 0x7F, 0x70, " Read EPROM "));
  if (!window) return;
  // A buffer start past the buffer's end makes the default length, and so the read, empty.
  ChipRange range;
  if (!AskChipRange(ctx, {8, kPromptColumn, 6, false, ctx.colours.value}, range)) return;
  window.Close();
  ctx.Range = range;
  ReadChipRange(ctx);
}

}  // namespace q19::kestrel
