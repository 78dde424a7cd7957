// SPDX-License-Identifier: GPL-3.0-or-later
// The few fixed boxes every command talks to the user through, and the hexadecimal prompt
// (its conversions are in hex.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/hex.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/shell_window.h"
#include "textui/line_editor.h"

namespace q19::kestrel {

// "*** Window error ***" on standard output and the end of the program (exit code 0).
// The caller unwinds: every command returns as soon as `ctx.Ending()`.
void FatalWindowError(KestrelContext& ctx);

// Reads and throws away keys while one is waiting.
void FlushKeyboard(KestrelContext& ctx);

// The busy note over the version box; it stays open until the handle closes it.
// Empty when the window failed (the program is then ending).
ShellWindow ShowBusyNote(KestrelContext& ctx, std::string_view text);
ShellWindow ShowProcessing(KestrelContext& ctx);  // ShowBusyNote("Processing...")

// "Press any key": waits for a key and consumes it. False when the program is ending.
bool WaitForAnyKey(KestrelContext& ctx);

// The error box on rows 23 to 25 with its key wait; the caller then ends its command.
// False when the program is ending.
bool ShowErrorBox(KestrelContext& ctx, std::string_view text);

// A prompt's line editor, preset with `preset` through ctx.EditText, which keeps the text
// as it was left. Empty after Escape or when the program is ending (then without showing
// the prompt).
std::optional<std::string> AskLine(KestrelContext& ctx, const textui::LineEditSpec& spec, std::string_view preset);

// The hexadecimal prompt: the prompt text at (row, column) in `promptAttr`, then an edit
// field of at most `width` characters preset with `preset`, in `fieldAttr`.
struct HexAnswer {
  enum Kind { Cancelled, Bad, Ok } kind = Cancelled;  // Cancelled: Escape, or the program ends
  std::int32_t value = 0;                             // when Ok
};
HexAnswer AskHexValue(KestrelContext& ctx, std::string_view prompt, int row, int column,
                      int width, std::string_view preset, std::uint8_t promptAttr,
                      std::uint8_t fieldAttr);

// An answer that ends the command: Escape (silently) or a value that does not parse (with
// `message` in the error box).
bool Refused(KestrelContext& ctx, const HexAnswer& answer, std::string_view message);

// The messages the commands share.
inline constexpr std::string_view ErrorInAddress = "Error in address";
inline constexpr std::string_view AddressOutOfRange = "Address is out of range";
inline constexpr std::string_view ErrorInDataLength = "Error in data length";

}  // namespace q19::kestrel
