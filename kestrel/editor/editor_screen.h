// SPDX-License-Identifier: GPL-3.0-or-later
// How the editor's state looks on the text screen: the key strip on row 1 and the dump of
// 21 lines in the data window. Every write carries its own attribute; moving the highlight
// or the cursor changes attributes only.
#pragma once

#include <cstdint>

#include "datafile/data_buffer.h"
#include "kestrel/editor/editor_view.h"
#include "kestrel/kit/engine.h"
#include "textui/screen.h"

namespace q19::kestrel {

struct EditorColours {
  std::uint8_t DumpAttr;       // dump lines
  std::uint8_t LineAttr;       // the current line; characters typed in text mode
  std::uint8_t FieldAttr;      // the address and value fields
  std::uint8_t CursorAttr;     // the byte under the edit cursor
  std::uint8_t CursorOffAttr;  // a byte the cursor has left
  std::uint8_t KeyNameAttr;    // key names in the key strip
  std::uint8_t KeyTextAttr;    // key descriptions and the rest of row 1
};

EditorColours EditorColoursFor(bool colourDisplay);

// The data window and its interior, the rectangle that a one-line scroll moves.
inline constexpr textui::Rect kDataWindow{9, 2, 80, 24};
inline constexpr textui::Rect kDumpArea{10, 3, 79, 23};
inline constexpr std::uint8_t kDataWindowBody = 0x02;
inline constexpr std::uint8_t kDataWindowFrame = 0x2F;

inline constexpr int LineRow(int line) { return line + 2; }
inline constexpr int HexColumn(int byte) { return 16 + 3 * byte; }
inline constexpr int CharColumn(int byte) { return 64 + byte; }

class EditorScreen {
 public:
  EditorScreen(textui::Screen& screen, const DataBuffer& buffer, const EditorColours& colours)
      : screen_(screen), buffer_(buffer), colours_(colours) {}

  void DrawKeyStrip();
  void DrawLine(const EditorView& view, int line);  // in DumpAttr
  void Redraw(const EditorView& view);              // all lines, then the highlight
  void Highlight(int line, bool on);
  void MarkCursorByte(const EditorView& view, bool on);  // CursorAttr or CursorOffAttr
  // Rewrites one byte's two digits and its character in `attr` (text entry).
  void DrawByte(const EditorView& view, std::uint8_t attr);
  // Hex entry: the digit in the cursor's cell, the character cell afresh in DumpAttr.
  void EchoDigit(const EditorView& view, char digit);
  void ScrollUp() { screen_.ScrollUp(kDumpArea, kDataWindowBody); }
  void ScrollDown() { screen_.ScrollDown(kDumpArea, kDataWindowBody); }
  void PlaceCursor(const EditorView& view);  // the hardware cursor of the edit level
  void HideCursor() { screen_.SetCursorVisible(false); }

  const EditorColours& Colours() const { return colours_; }

 private:
  textui::Screen& screen_;
  const DataBuffer& buffer_;
  EditorColours colours_;
};

}  // namespace q19::kestrel
