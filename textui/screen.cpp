// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/screen.h"

#include <algorithm>
#include <cstdio>

#include "charset/cp866.h"

namespace q19::textui {

// Keeps the screen as an array of cells in memory and passes each cell change through Put, which
// drops positions off the screen and values already there. A real change widens the dirty span of
// its row and then calls the change hook. Writing, filling, recolouring and scrolling are all
// built on Put, so they share these rules. A new screen starts wholly dirty, so a reader of the
// spans takes in every row until MarkClean empties them.
Screen::Screen() { MarkAllDirty(); }

textui::Cell Screen::Cell(int row, int column) const {
  if (!Inside(row, column)) return {};
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

void Screen::Touch(int row, int column) {
  auto& span = dirty_[static_cast<std::size_t>(row - 1)];
  // A clean row has first 81 and last 0, so the first change sets both ends. Changes in columns 5
  // and 20 give one span, 5 to 20.
  span.first = std::min(span.first, column);
  span.last = std::max(span.last, column);
}

void Screen::Put(int row, int column, textui::Cell value) {
  if (!Inside(row, column)) return;
  textui::Cell& target = At(row, column);
  if (target == value) return;
  target = value;
  Touch(row, column);
  // The hook runs last, so it finds the new cell and its dirty span in place.
  if (changeHook_.call) changeHook_.call();
}

void Screen::Write(int row, int column, std::string_view text, std::uint8_t attr) {
  // One running offset makes text wrap: three characters from row 1, column 79 have offsets 78, 79
  // and 80, and the third lands in row 2, column 1.
  int offset = (row - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (offset >= kRows * kColumns) break;
    if (offset >= 0) Put(offset / kColumns + 1, offset % kColumns + 1, {static_cast<std::uint8_t>(c), attr});
    ++offset;
  }
}

void Screen::Fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr) {
  int offset = (row - 1) * kColumns + (column - 1);
  for (int i = 0; i < count && offset < kRows * kColumns; ++i, ++offset)
    if (offset >= 0) Put(offset / kColumns + 1, offset % kColumns + 1, {ch, attr});
}

void Screen::ChangeAttr(int row, int column, int count, std::uint8_t attr) {
  int offset = (row - 1) * kColumns + (column - 1);
  for (int i = 0; i < count && offset < kRows * kColumns; ++i, ++offset) {
    // At does no range check, so offsets before the screen must be skipped before it is called.
    if (offset < 0) continue;
    const int r = offset / kColumns + 1;
    const int c = offset % kColumns + 1;
    Put(r, c, {At(r, c).ch, attr});
  }
}

void Screen::ScrollUp(Rect area, std::uint8_t attr) {
  // Rows are copied from the top down, so each is read before it is overwritten.
  for (int row = area.top; row < area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column)
      Put(row, column, Cell(row + 1, column));
  for (int column = area.left; column <= area.right; ++column) Put(area.bottom, column, {' ', attr});
}

void Screen::ScrollDown(Rect area, std::uint8_t attr) {
  // Here the copy runs from the bottom up, or the top row would be repeated through the whole
  // area.
  for (int row = area.bottom; row > area.top; --row)
    for (int column = area.left; column <= area.right; ++column)
      Put(row, column, Cell(row - 1, column));
  for (int column = area.left; column <= area.right; ++column) Put(area.top, column, {' ', attr});
}

void Screen::Clear(std::uint8_t attr) { Fill(1, 1, kRows * kColumns, ' ', attr); }

void Screen::SetCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
}

std::string Screen::RowText(int row) const {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) out.push_back(static_cast<char>(Cell(row, column).ch));
  return out;
}

std::string Screen::DumpText() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto code = charset::ToUnicode(Cell(row, column).ch);
      // A code of zero becomes a blank, which keeps null characters out of the dump.
      charset::AppendUtf8(out, code == 0 ? U' ' : code);
    }
    out.push_back('\n');
  }
  return out;
}

std::string Screen::DumpAttrs() const {
  std::string out;
  char hex[4];
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      std::snprintf(hex, sizeof hex, "%02X", Cell(row, column).attr);
      out += hex;
    }
    out.push_back('\n');
  }
  return out;
}

void Screen::MarkClean() { dirty_.fill(DirtySpan{}); }

void Screen::MarkAllDirty() { dirty_.fill(DirtySpan{1, kColumns}); }

}  // namespace q19::textui
