// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/editor_view.h"

#include <algorithm>

namespace q19::kestrel {

// Moves the page and the cursor of the editor by changing the view state alone. Page moves change
// TopAddress and keep a whole page within the buffer, by this clamp or by stopping at 0. Cursor
// moves keep CursorColumn and CursorByte in step, with the meaning of the column depending on
// EditMode, so both fields must be changed together.
std::int32_t ClampTopAddress(std::int32_t address) { return std::clamp(address, 0, kLastTopAddress); }

void HomeView(EditorView& view) { view.TopAddress = 0; }

void PageUp(EditorView& view) {
  // One page is 0x150 bytes: from 0x151 the top goes to 1, and from 0x150 or below it stops at 0.
  view.TopAddress = view.TopAddress > ViewBytes ? view.TopAddress - ViewBytes : 0;
}

void PageDown(EditorView& view) { view.TopAddress = ClampTopAddress(view.TopAddress + ViewBytes); }

void EndView(EditorView& view, std::int32_t chipSize) {
  // A chip of 0x800 bytes gives 0x6B0. A chip smaller than one page gives a negative difference,
  // which the clamp turns into 0.
  view.TopAddress = ClampTopAddress(chipSize - ViewBytes);
}

void JumpToAddress(EditorView& view, std::int32_t address) {
  view.TopAddress = ClampTopAddress(address);
  view.CurrentLine = 1;
}

void CursorLeft(EditorView& view) {
  if (view.EditMode == EntryMode::Text) {
    view.CursorByte = view.CursorByte == 0 ? 15 : static_cast<std::uint8_t>(view.CursorByte - 1);
    view.CursorColumn = view.CursorByte;
  } else if (view.CursorColumn % 3 == 1) {  // low digit: to the high digit of the same byte
    --view.CursorColumn;
  } else if (view.CursorByte > 0) {
    // From a high digit the move skips the previous byte's low digit: column 45 goes to 42, not
    // 43.
    view.CursorColumn = static_cast<std::uint8_t>(view.CursorColumn - 3);
    --view.CursorByte;
  } else {
    view.CursorColumn = 45;
    view.CursorByte = 15;
  }
}

void CursorRight(EditorView& view) {
  if (view.EditMode == EntryMode::Text) {
    view.CursorByte = view.CursorByte == 15 ? 0 : static_cast<std::uint8_t>(view.CursorByte + 1);
    view.CursorColumn = view.CursorByte;
  } else if (view.CursorColumn % 3 == 0) {  // high digit: to the low digit of the same byte
    ++view.CursorColumn;
  } else if (view.CursorColumn == 46) {
    CursorToLineStart(view);
  } else {
    // Steps over the blank between bytes, from low digit to next high digit: column 1 goes to 3.
    view.CursorColumn = static_cast<std::uint8_t>(view.CursorColumn + 2);
    ++view.CursorByte;
  }
}

void CursorToLineStart(EditorView& view) {
  view.CursorColumn = 0;
  view.CursorByte = 0;
}

void CursorToLineEnd(EditorView& view) {
  view.CursorByte = 15;
  view.CursorColumn = view.EditMode == EntryMode::Hex ? 45 : 15;
}

void SwitchEntryMode(EditorView& view) {
  if (view.EditMode == EntryMode::Hex) {
    view.EditMode = EntryMode::Text;
    view.CursorColumn = view.CursorByte;
  } else {
    view.EditMode = EntryMode::Hex;
    // The digit position is not remembered in text mode, so column 22 comes back as 21 after two
    // switches.
    view.CursorColumn = static_cast<std::uint8_t>(3 * view.CursorByte);
  }
}

std::uint8_t WithDigit(const EditorView& view, std::uint8_t byte, std::uint8_t digit) {
  // With byte 0x5C, digit 0xA on the high half gives 0xAC, and digit 0xB on the low half gives
  // 0x5B.
  if (view.CursorColumn % 3 == 0) return static_cast<std::uint8_t>(digit << 4 | (byte & 0x0F));
  return static_cast<std::uint8_t>((byte & 0xF0) | digit);
}

}  // namespace q19::kestrel
