// Code 11 and 12: the chip range into the buffer, under the progress bar.
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/progress_bar.h"
#include "kestrel/shell/boxes.h"
#include "kestrel/shell/context.h"

namespace q19::kestrel {
namespace {

constexpr std::uint8_t ReadBarAttr = 0x72;

}  // namespace

// Keys pressed meanwhile do not stop the read: they wait for the main loop to throw them
// away. Whatever the card returns is stored; nothing is verified.
void ReadChipRange(KestrelContext& ctx) {
  ShellWindow note = ShowBusyNote(ctx, "Reading...");
  if (ctx.ending()) return;
  ProgressBar bar = OpenProgressBar(ctx, "Indicator of reading");
  if (ctx.ending()) return;
  const ChipRange range = ctx.Range;
  CardPorts& card = ctx.card;
  DataBuffer& buffer = ctx.buffer();
  {
    CardIdleGuard idle(card);
    card.PowerUp(5);
    for (std::int32_t count = 0; count < range.RangeLength; ++count) {
      buffer.PutBufferByte(range.BufferStart + count, card.ReadChipByte(range.ChipStart + count));
      if (ProgressRedrawDue(count, range.RangeLength)) {
        UpdateProgressBar(bar, count, range.RangeLength, ReadBarAttr);
      }
    }
  }
  bar.Close();
  note.close();
}

}  // namespace q19::kestrel
