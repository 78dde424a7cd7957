// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/context.h"

#include "textui/console.h"

namespace q19::kestrel {

// Sets up the shared context and makes the changes that must reach several of its parts together.
// The monochrome set replaces every colour entry, while the chip and voltage setters update the
// shell's record and the card in one call.
ShellColours ShellColours::Monochrome() {
  ShellColours mono;
  mono.label = 0x70;
  mono.value = 0x70;
  mono.startHeader = 0x70;
  mono.warningBody = 0x0F;
  mono.warningFrame = 0x0F;
  mono.statusFill = 0x70;
  mono.statusSeparator = 0x70;
  mono.desktop = 0x13;
  mono.dump = 0x07;
  mono.line = 0x70;
  mono.busyBody = 0x0F;
  mono.busyFrame = 0x8F;
  return mono;
}

// Members are built in declaration order, so the indicator exists before the card that is handed
// it.
KestrelContext::KestrelContext(textui::Console& console_, portio::PortBus& bus, RunOptions options_,
                               portio::Clock* cardClock)
    : console(console_),
      options(std::move(options_)),
      indicator(console_.Screen()),
      card(bus, cardClock ? *cardClock : console_.Clock(), indicator) {}

textui::Screen& KestrelContext::Screen() { return console.Screen(); }
textui::Keyboard& KestrelContext::Keyboard() { return console.Keyboard(); }
portio::Clock& KestrelContext::Clock() { return console.Clock(); }
portio::Tone& KestrelContext::Tone() { return console.Tone(); }

bool KestrelContext::Ending() const { return end.requested || console.TerminationRequested(); }

// Choosing colour restores nothing: after a monochrome choice the monochrome entries would stay.
void ChooseDisplay(KestrelContext& ctx, bool colour) {
  ctx.IsColour = colour;
  if (!colour) ctx.colours = ShellColours::Monochrome();
}

// Is8751 is not touched here; the caller keeps it in step.
void SetChipIndex(KestrelContext& ctx, std::uint8_t index) {
  ctx.settings.ChipIndex = index;
  ctx.card.SelectChipType(index);
}

void SetVppIndex(KestrelContext& ctx, std::uint8_t index) {
  ctx.VppIndex = index;
  ctx.card.SelectVpp(index);
}

// Only records the request; commands must still return once Ending() is true.
void EndProgram(KestrelContext& ctx, int exitCode, std::string message) {
  if (ctx.end.requested) return;  // the first reason stands
  ctx.end.requested = true;
  ctx.end.exitCode = exitCode;
  ctx.end.message = std::move(message);
}

}  // namespace q19::kestrel
