// SPDX-License-Identifier: GPL-3.0-or-later
// Code 80 and the end of every write: chip and buffer compared pass after pass until a key,
// every difference listed in a scrolling window at the screen's left edge.
#include <string>

#include "chipio/verify_pass.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_screen.h"
#include "kestrel/card/range_prompts.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr std::uint8_t CompareCode = 80;
constexpr std::uint8_t TextAttr = 0x70;
constexpr textui::Rect PromptFrame{20, 5, 60, 9};
constexpr textui::Rect CompareFrame{22, 11, 58, 22};
constexpr textui::Rect ListFrame{1, 1, 19, 22};  // 20 lines inside
constexpr std::uint8_t ListBody = 0x07;
constexpr int ChipByteOffset = 3;  // columns from the buffer byte to the chip byte

struct CompareColours {
  std::uint8_t hint, success, failure, bufferByte, chipByte, listFrame;
};

// On a display that is not a colour display the failure colour goes into the shell's
// warning-body entry, where it stays for the run.
CompareColours PrepareColours(KestrelContext& ctx) {
  if (!ctx.IsColour) ctx.colours.warningBody = 0x70;
  if (ctx.IsColour) return {0x1F, 0x20, ctx.colours.warningBody, 0x02, 0x04, 0x2F};
  return {0x7F, 0x70, ctx.colours.warningBody, 0x07, 0x07, 0x70};
}

void DrawLabels(ShellWindow& window, const CompareColours& colours) {
  window->Write(9, 1, "      Press PAUSE to pause,        ", colours.hint);
  window->Write(10, 1, "     press other key to stop       ", colours.hint);
  DrawPassLabels(window, {"- compare OK", "- compare not OK", "- bytes identical", "- bytes different"},
                 TextAttr);
}

// One line " 00001234: AA FF": the address, the buffer byte, the chip byte. The list
// window opens at the first difference of the command. False when it could not.
bool ListDifference(KestrelContext& ctx, ShellWindow& list, const CompareColours& colours,
                    std::int32_t address, std::uint8_t bufferByte, std::uint8_t chipByte) {
  if (!list) {
    list = OpenWindow(ctx, FramedWindow(ListFrame, ListBody, colours.listFrame,
                                        colours.listFrame, " Address  Buf EPR"));
    if (!list) return false;
  }
  textui::Window& window = *list.Get();
  std::string line = " ";
  line.append(Hex8(static_cast<std::uint32_t>(address))).append(": ");
  window.Print(line, ListBody);
  window.Write(window.LineRow(), window.LineColumn(), Hex2(bufferByte), colours.bufferByte);
  window.Write(window.LineRow(), window.LineColumn() + ChipByteOffset, Hex2(chipByte),
               colours.chipByte);
  window.NewLine();
  return true;
}

// Every difference listed as the pass finds it; a key, or a list window that could not
// open, stops the pass before the next byte.
class CompareWatch final : public CardObserver {
 public:
  CompareWatch(KestrelContext& ctx, ShellWindow& list, const CompareColours& colours)
      : ctx_(ctx), list_(list), colours_(colours) {}
  bool StopRequested() override { return listFailed_ || KeyWaiting(ctx_); }
  void Differs(std::int32_t address, std::uint8_t wanted, std::uint8_t chipByte) override {
    if (!ListDifference(ctx_, list_, colours_, address, wanted, chipByte)) listFailed_ = true;
  }

 private:
  KestrelContext& ctx_;
  ShellWindow& list_;
  const CompareColours& colours_;
  bool listFailed_ = false;
};

// The comparison proper. `prompt` is the code 80 window, closed here with the others.
void RunComparison(KestrelContext& ctx, ShellWindow* prompt) {
  const CompareColours colours = PrepareColours(ctx);
  FlushKeyboard(ctx);
  std::string header = " Compare ";
  header.append(ctx.ChipTexts().name).append(" with buffer ");
  ShellWindow window = OpenWindow(ctx, FramedWindow(CompareFrame, TextAttr, 0x7F, TextAttr, header));
  if (!window) return;
  ctx.Screen().SetCursorVisible(false);
  DrawLabels(window, colours);
  ShellWindow list;
  {
    CardIdleGuard idle(ctx.card);
    ctx.card.PowerUp(5);
    PassCounts counts;
    CompareWatch watch(ctx, list, colours);
    while (!KeyWaiting(ctx)) {
      // Identical bytes count as good; a pass a key stopped counts nothing.
      const PassResult pass = ComparePass(ctx.card, ctx.Range, ctx.Buffer(), watch);
      if (!pass.complete) break;
      counts.CountPass(pass.same, pass.different);
      ShowPassCounts(window, counts, colours.success, colours.failure);
      if (list) list->NewLine();  // an empty line between passes
    }
    TakeStopKey(ctx);
  }
  window.Close();
  if (ctx.CommandCode == CompareCode && prompt != nullptr) prompt->Close();
  list.Close();
}

}  // namespace

void CompareChip(KestrelContext& ctx) { RunComparison(ctx, nullptr); }

void CompareWithBuffer(KestrelContext& ctx) {
  ShellWindow prompt =
      OpenWindow(ctx, FramedWindow(PromptFrame, TextAttr, 0x7F, TextAttr, " Compare EPROM "));
  if (!prompt) return;
  ChipRange range;
  if (!AskChipRange(ctx, {6, 22, 6, false, ctx.colours.value}, range)) return;
  ctx.Range = range;
  RunComparison(ctx, &prompt);
}

}  // namespace q19::kestrel
