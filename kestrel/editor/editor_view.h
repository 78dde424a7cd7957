// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer editor's state and the rules that move its view and cursor. Nothing here
// touches the screen: the drawing follows from the state in editor_screen.h.
#pragma once

#include <cstdint>

#include "datafile/data_buffer.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {

inline constexpr int kViewLines = 21;
inline constexpr int kLineBytes = 16;
inline constexpr std::int32_t ViewBytes = kViewLines * kLineBytes;  // 336, one page
inline constexpr std::int32_t kLastTopAddress = BufferSize - ViewBytes;  // 0x1FEB0

enum class EntryMode { Hex, Text };

// Pre-set fresh at every start of the editor.
struct EditorView {
  std::int32_t TopAddress = 0;    // buffer address of the first byte on line 1, any alignment
  std::uint8_t CurrentLine = 1;   // the highlighted line, 1..21
  EntryMode EditMode = EntryMode::Hex;
  std::uint8_t CursorColumn = 0;  // hex: 3 * byte + digit (0 high, 1 low), 0..46; text: 0..15
  std::uint8_t CursorByte = 0;    // 0..15 within the current line
};

// Every setter of TopAddress keeps the whole page inside the buffer.
std::int32_t ClampTopAddress(std::int32_t address);

inline std::int32_t LineAddress(const EditorView& view, int line) {
  return view.TopAddress + (line - 1) * kLineBytes;
}
inline std::int32_t CursorAddress(const EditorView& view) {
  return LineAddress(view, view.CurrentLine) + view.CursorByte;
}

// The page moves; the highlighted line stays where it is on the screen.
void HomeView(EditorView& view);
void PageUp(EditorView& view);
void PageDown(EditorView& view);
void EndView(EditorView& view, std::int32_t chipSize);
// The F2 jump: any address past the last page shows the last page, on line 1.
void JumpToAddress(EditorView& view, std::int32_t address);

// The cursor moves wrap inside the line and never change it.
void CursorLeft(EditorView& view);
void CursorRight(EditorView& view);
void CursorToLineStart(EditorView& view);
void CursorToLineEnd(EditorView& view);  // byte 15; hex mode on its high digit
void SwitchEntryMode(EditorView& view);  // Tab: the cursor stays on its byte

// Hex digit entry: the byte with the digit under the cursor replaced by `digit` (0..15).
std::uint8_t WithDigit(const EditorView& view, std::uint8_t byte, std::uint8_t digit);
inline bool OnLastDigit(const EditorView& view) {  // the entry that ends the line
  return view.EditMode == EntryMode::Hex ? view.CursorColumn == 46 : view.CursorColumn == 15;
}

// The scroll tests of Down and Up on the edge lines.
inline bool CanScrollDown(const EditorView& view) {
  return view.TopAddress + ViewBytes + kLineBytes <= BufferSize;
}
inline bool CanScrollUp(const EditorView& view) { return view.TopAddress >= kLineBytes; }

}  // namespace q19::kestrel
