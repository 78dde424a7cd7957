// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/boxes.h"

#include "charset/cp866.h"
#include "textui/console.h"

namespace q19::kestrel {
namespace {

// Opens the fixed boxes and runs the line prompts that commands use to talk to the user. An
// opening that fails gives an empty handle, and each box then returns early without drawing text
// or reading a key. The error box borrows the key box for its wait, so two windows are open at
// once and the inner one closes first. A hexadecimal prompt goes through the line editor and the
// parser, and its answer then decides whether the command goes on.
constexpr textui::Rect kNoteFrame{58, 2, 80, 4};  // over the version box
constexpr textui::Rect kErrorFrame{1, 23, 80, 25};
constexpr std::uint8_t kKeyBoxBody = 0x70;
constexpr std::uint8_t kKeyBoxFrame = 0xFF;
constexpr std::uint8_t kErrorText = 0x4F;
constexpr std::size_t kMaxText = 255;

}  // namespace

void FatalWindowError(KestrelContext& ctx) { EndProgram(ctx, 0, "*** Window error ***"); }

void FlushKeyboard(KestrelContext& ctx) {
  // An ending program gets Esc for ever: stop there rather than spin.
  while (!ctx.Ending() && ctx.Keyboard().KeyPressed()) ctx.Keyboard().ReadKey();
}

ShellWindow ShowBusyNote(KestrelContext& ctx, std::string_view text) {
  // Written to the shared colours rather than to locals, so both values outlast the note.
  ctx.colours.busyBody = ctx.IsColour ? 0x1F : 0x0F;
  ctx.colours.busyFrame = ctx.IsColour ? 0x9F : 0x8F;
  ShellWindow note =
      OpenWindow(ctx, FramedWindow(kNoteFrame, ctx.colours.busyBody, ctx.colours.busyFrame, ctx.colours.busyBody));
  if (!note) return note;
  ctx.Screen().SetCursorVisible(false);
  note->WriteCentred(1, text, ctx.colours.busyBody);
  return note;
}

ShellWindow ShowProcessing(KestrelContext& ctx) { return ShowBusyNote(ctx, "Processing..."); }

bool WaitForAnyKey(KestrelContext& ctx) {
  ShellWindow box = OpenWindow(ctx, FramedWindow(kNoteFrame, kKeyBoxBody, kKeyBoxFrame, kKeyBoxBody));
  if (!box) return false;
  ctx.Screen().SetCursorVisible(false);
  box->WriteCentred(1, "Press any key", kKeyBoxBody);
  // Waiting for the key and taking it after the box closes leave the same screen and the
  // same keyboard as taking it at once: exactly one key is consumed.
  ctx.Keyboard().ReadKey();
  box.Close();
  // The key read may be the Esc that an ending program is given, so the result comes from the
  // context and not from the key.
  return !ctx.Ending();
}

bool ShowErrorBox(KestrelContext& ctx, std::string_view text) {
  const std::string message(text.substr(0, kMaxText));
  std::uint8_t body = 0x4F, frame = 0x47, header = 0x4E;
  if (!ctx.IsColour) {
    // Must come before the frame is chosen, which reads the label: with the monochrome values the
    // box gets body 0x70 and frame 0x7F.
    ctx.colours.label = 0x7F;  // stays so for the rest of the run
    body = header = ctx.colours.value;
    frame = ctx.colours.label;
  }
  ShellWindow box = OpenWindow(ctx, FramedWindow(kErrorFrame, body, frame, header, " Error "));
  if (!box) return false;
  box->WriteCentred(1, message, kErrorText);
  // Kept in a variable so that the error box closes whether or not the program is ending.
  const bool ok = WaitForAnyKey(ctx);
  box.Close();
  return ok;
}

std::optional<std::string> AskLine(KestrelContext& ctx, const textui::LineEditSpec& spec, std::string_view preset) {
  // The copy is complete before the assignment, so `preset` may itself view ctx.EditText.
  ctx.EditText = std::string(preset);
  if (ctx.Ending()) return std::nullopt;
  textui::LineEditResult result = textui::EditLine(ctx.console, spec, ctx.EditText);
  // Stored before the Escape check, so a cancelled edit is kept too.
  ctx.EditText = std::move(result.text);
  if (result.escaped) return std::nullopt;
  return ctx.EditText;
}

HexAnswer AskHexValue(KestrelContext& ctx, std::string_view prompt, int row, int column,
                      int width, std::string_view preset, std::uint8_t promptAttr,
                      std::uint8_t fieldAttr) {
  textui::LineEditSpec spec;
  spec.row = row;
  spec.column = column;
  spec.prompt = prompt;
  spec.promptAttr = promptAttr;
  spec.width = width;
  spec.textAttr = fieldAttr;
  spec.controlAttr = fieldAttr;
  const std::optional<std::string> text = AskLine(ctx, spec, preset);
  if (!text) return {HexAnswer::Cancelled, 0};
  // Tests whether there is a value, not whether it is nonzero: "0" is a valid answer.
  if (const auto value = ParseHex(*text)) return {HexAnswer::Ok, *value};
  return {HexAnswer::Bad, 0};
}

bool Refused(KestrelContext& ctx, const HexAnswer& answer, std::string_view message) {
  if (answer.kind == HexAnswer::Ok) return false;
  if (answer.kind == HexAnswer::Bad) ShowErrorBox(ctx, message);
  return true;
}

}  // namespace q19::kestrel
