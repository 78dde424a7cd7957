// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/editor_screen.h"

#include <array>
#include <string_view>

#include "datafile/hex.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {
namespace {

// Paints the editor's state into text-screen cells: the key strip on row 1, then dump lines of
// address, hex digits and characters. Positions come from the view and byte values are read from
// the buffer on each draw, so the view and the buffer must be updated before a draw call. Full
// draws lay down the plain dump colours first, and the highlight and cursor marks are then put on
// top by recolouring cells.
constexpr std::uint8_t kBar = 0xB3;  // single vertical line of the PC character set

struct StripEntry {
  int nameColumn;
  std::string_view name;
  int textColumn;
  std::string_view text;
};

// Columns are 1-based screen columns, and each text starts right after its key name: "F2" fills 2
// and 3, so "-Address" starts at 4. The last text ends exactly in column 80.
constexpr std::array<StripEntry, 7> kKeyStrip{{
    {2, "F2", 4, "-Address"},
    {13, "F3", 15, "-Fill"},
    {21, "F4", 23, "-Edit("},
    {29, "Tab", 32, "-Change Mode)"},
    {46, "F5", 48, "-Move"},
    {54, "F6", 56, "-Print"},
    {73, "Esc", 76, "-Exit"},
}};

}  // namespace

EditorColours EditorColoursFor(bool colourDisplay) {
  // The values follow the field order of EditorColours. CursorOffAttr equals LineAttr in both
  // sets, so a byte the cursor leaves blends back into the highlighted line.
  if (colourDisplay) return {0x02, 0x30, 0x74, 0x74, 0x30, 0x0C, 0x07};
  return {0x07, 0x70, 0x70, 0x7F, 0x70, 0x0F, 0x07};
}

void EditorScreen::DrawKeyStrip() {
  // The blank fill comes first because it would wipe out names and texts already written.
  screen_.Fill(1, 1, textui::kColumns, ' ', colours_.KeyTextAttr);
  for (const auto& entry : kKeyStrip) {
    screen_.Write(1, entry.nameColumn, entry.name, colours_.KeyNameAttr);
    screen_.Write(1, entry.textColumn, entry.text, colours_.KeyTextAttr);
  }
}

void EditorScreen::DrawLine(const EditorView& view, int line) {
  const std::int32_t address = LineAddress(view, line);
  const int row = LineRow(line);
  const std::uint8_t attr = colours_.DumpAttr;
  // The last five digits of the eight-digit form.
  for (int i = 0; i < 5; ++i) {
    // The shift runs 16, 12, 8, 4, 0, so address 0x1FEB0 gives 1, F, E, B, 0 in columns 10 to 14.
    const auto nibble = (static_cast<std::uint32_t>(address) >> (4 * (4 - i))) & 0xF;
    screen_.Put(row, 10 + i, {static_cast<std::uint8_t>(HexDigit(nibble)), attr});
  }
  screen_.Put(row, 15, {kBar, attr});
  for (int k = 0; k < kLineBytes; ++k) {
    const std::uint8_t byte = buffer_.GetBufferByte(address + k);
    screen_.Put(row, HexColumn(k), {static_cast<std::uint8_t>(HexDigit(byte >> 4)), attr});
    screen_.Put(row, HexColumn(k) + 1, {static_cast<std::uint8_t>(HexDigit(byte)), attr});
    // Byte 15 has its digits in columns 61 and 62, so a blank after it would land on the bar's
    // column 63.
    if (k < kLineBytes - 1) screen_.Put(row, HexColumn(k) + 2, {' ', attr});
    screen_.Put(row, CharColumn(k), {byte, attr});  // the raw value, control codes included
  }
  screen_.Put(row, 63, {kBar, attr});
}

void EditorScreen::Redraw(const EditorView& view) {
  for (int line = 1; line <= kViewLines; ++line) DrawLine(view, line);
  // DrawLine writes the current line in DumpAttr too, so the highlight has to come after the loop.
  Highlight(view.CurrentLine, true);
}

void EditorScreen::Highlight(int line, bool on) {
  const std::uint8_t attr = on ? colours_.LineAttr : colours_.DumpAttr;
  const int row = LineRow(line);
  screen_.ChangeAttr(row, 10, 62 - 10 + 1, attr);  // the bar in column 63 keeps its own
  screen_.ChangeAttr(row, 64, 79 - 64 + 1, attr);
}

void EditorScreen::MarkCursorByte(const EditorView& view, bool on) {
  const std::uint8_t attr = on ? colours_.CursorAttr : colours_.CursorOffAttr;
  const int row = LineRow(view.CurrentLine);
  screen_.ChangeAttr(row, HexColumn(view.CursorByte), 2, attr);
  screen_.ChangeAttr(row, CharColumn(view.CursorByte), 1, attr);
}

void EditorScreen::DrawByte(const EditorView& view, std::uint8_t attr) {
  const std::uint8_t byte = buffer_.GetBufferByte(CursorAddress(view));
  const int row = LineRow(view.CurrentLine);
  screen_.Put(row, HexColumn(view.CursorByte), {static_cast<std::uint8_t>(HexDigit(byte >> 4)), attr});
  screen_.Put(row, HexColumn(view.CursorByte) + 1, {static_cast<std::uint8_t>(HexDigit(byte)), attr});
  screen_.Put(row, CharColumn(view.CursorByte), {byte, attr});
}

// For hex mode, where CursorColumn counts digits: column 22, the low digit of byte 7, lands in
// screen column 38. The character is read from the buffer, so the changed byte must be stored
// there before this call.
void EditorScreen::EchoDigit(const EditorView& view, char digit) {
  const int row = LineRow(view.CurrentLine);
  const int column = 16 + view.CursorColumn;
  // The digit keeps the cursor's attribute until the cursor moves on.
  screen_.Put(row, column, {static_cast<std::uint8_t>(digit), screen_.Cell(row, column).attr});
  screen_.Put(row, CharColumn(view.CursorByte), {buffer_.GetBufferByte(CursorAddress(view)), colours_.DumpAttr});
}

void EditorScreen::PlaceCursor(const EditorView& view) {
  const int column = view.EditMode == EntryMode::Hex ? 16 + view.CursorColumn : 64 + view.CursorColumn;
  screen_.SetCursor(LineRow(view.CurrentLine), column);
  screen_.SetCursorVisible(true);
}

}  // namespace q19::kestrel
