// SPDX-License-Identifier: GPL-3.0-or-later
// Fill, Move and Print: each asks its values in a window of its own, tests every value as
// soon as it is typed, and on Esc or a refused value ends the whole editor.
#include <string_view>

#include "kestrel/editor/editor_session.h"
#include "kestrel/editor/range_commands.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/printer.h"

namespace q19::kestrel {
namespace {

constexpr std::uint8_t kCommandBody = 0x70;
constexpr std::uint8_t kCommandFrame = 0x7F;
constexpr std::uint8_t kCommandHeader = 0x70;
constexpr std::uint8_t kPromptAttr = 0x70;
constexpr int kPromptColumn = 22;
constexpr int kAddressWidth = 5;
constexpr std::string_view ErrorInData = "Error in data";

ShellWindow OpenCommandWindow(KestrelContext& ctx, int right, std::string_view header) {
  return OpenWindow(ctx, FramedWindow({20, 10, right, 14}, kCommandBody, kCommandFrame, kCommandHeader, header));
}

// One address prompt with its two checks; false (after the message, if any) ends the editor.
bool AskAddress(EditorSession& s, std::string_view prompt, int row, std::string_view preset,
                std::int32_t& address) {
  const HexAnswer answer = AskHexValue(s.ctx, prompt, row, kPromptColumn, kAddressWidth, preset, kPromptAttr,
                                       s.screen.Colours().FieldAttr);
  if (s.ctx.Ending() || answer.kind == HexAnswer::Cancelled) return false;
  if (answer.kind == HexAnswer::Bad) {
    ShowErrorBox(s.ctx, ErrorInAddress);
    return false;
  }
  if (answer.value < 0 || answer.value >= BufferSize) {
    ShowErrorBox(s.ctx, AddressOutOfRange);
    return false;
  }
  address = answer.value;
  return true;
}

std::string LastAddressPreset() { return HexPreset(BufferSize - 1); }  // "1FFFF"

}  // namespace

bool FillCommand(EditorSession& s) {
  ShellWindow window = OpenCommandWindow(s.ctx, 60, " Fill buffer ");
  if (!window) return false;
  std::int32_t first = 0, last = 0;
  if (!AskAddress(s, "First address (hex): ", 11, "0", first)) return false;
  if (!AskAddress(s, "Last address (hex):  ", 12, LastAddressPreset(), last)) return false;
  const HexAnswer data = AskHexValue(s.ctx, "Data byte (hex):     ", 13, kPromptColumn, 2, "FF", kPromptAttr,
                                     s.screen.Colours().FieldAttr);
  if (s.ctx.Ending() || data.kind == HexAnswer::Cancelled) return false;
  if (data.kind == HexAnswer::Bad) {
    ShowErrorBox(s.ctx, ErrorInData);
    return false;
  }
  {
    ShellWindow busy = ShowProcessing(s.ctx);
    if (s.ctx.Ending()) return false;
    FillRange(s.ctx.Buffer(), first, last, static_cast<std::uint8_t>(data.value & 0xFF));
  }
  window.Close();
  s.Redraw();  // from the same TopAddress; the line stays
  return true;
}

bool MoveCommand(EditorSession& s) {
  ShellWindow window = OpenCommandWindow(s.ctx, 65, " Move data ");
  if (!window) return false;
  std::int32_t first = 0, last = 0, destination = 0;
  if (!AskAddress(s, "First source address (hex): ", 11, "0", first)) return false;
  if (!AskAddress(s, "Last source address (hex):  ", 12, LastAddressPreset(), last)) return false;
  if (!AskAddress(s, "First destination address (hex):  ", 13, "0", destination)) return false;
  {
    ShellWindow busy = ShowProcessing(s.ctx);
    if (s.ctx.Ending()) return false;
    MoveRange(s.ctx.Buffer(), first, last, destination);  // stops at the buffer's last byte
  }
  window.Close();
  s.Redraw();
  return true;
}

bool PrintCommand(EditorSession& s) {
  ShellWindow window = OpenCommandWindow(s.ctx, 65, " Print data ");
  if (!window) return false;
  std::int32_t first = 0, last = 0;
  if (!AskAddress(s, "First address (hex): ", 11, "0", first)) return false;
  if (!AskAddress(s, "Last address (hex):  ", 12, LastAddressPreset(), last)) return false;
  window.Close();
  ShellWindow busy = ShowProcessing(s.ctx);
  if (s.ctx.Ending()) return false;
  // A failed printer is not this command's to report: the printer keeps it for the exit.
  s.ctx.printer.Print(PrintListing(s.ctx.Buffer(), first, last));
  return true;  // the view is left as it was
}

}  // namespace q19::kestrel
