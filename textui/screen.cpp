// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/screen.h"

#include <algorithm>
#include <cstdio>

#include "charset/cp866.h"

namespace q19::textui {

Screen::Screen() { markAllDirty(); }

Cell Screen::cell(int row, int column) const {
  if (!inside(row, column)) return {};
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

void Screen::touch(int row, int column) {
  auto& span = dirty_[static_cast<std::size_t>(row - 1)];
  span.first = std::min(span.first, column);
  span.last = std::max(span.last, column);
}

void Screen::put(int row, int column, Cell value) {
  if (!inside(row, column)) return;
  Cell& target = at(row, column);
  if (target == value) return;
  target = value;
  touch(row, column);
  if (changeHook_.call) changeHook_.call();
}

void Screen::write(int row, int column, std::string_view text, std::uint8_t attr) {
  int offset = (row - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (offset >= kRows * kColumns) break;
    if (offset >= 0) put(offset / kColumns + 1, offset % kColumns + 1, {static_cast<std::uint8_t>(c), attr});
    ++offset;
  }
}

void Screen::fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr) {
  int offset = (row - 1) * kColumns + (column - 1);
  for (int i = 0; i < count && offset < kRows * kColumns; ++i, ++offset)
    if (offset >= 0) put(offset / kColumns + 1, offset % kColumns + 1, {ch, attr});
}

void Screen::changeAttr(int row, int column, int count, std::uint8_t attr) {
  int offset = (row - 1) * kColumns + (column - 1);
  for (int i = 0; i < count && offset < kRows * kColumns; ++i, ++offset) {
    if (offset < 0) continue;
    const int r = offset / kColumns + 1;
    const int c = offset % kColumns + 1;
    put(r, c, {at(r, c).ch, attr});
  }
}

void Screen::scrollUp(Rect area, std::uint8_t attr) {
  for (int row = area.top; row < area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column)
      put(row, column, cell(row + 1, column));
  for (int column = area.left; column <= area.right; ++column) put(area.bottom, column, {' ', attr});
}

void Screen::scrollDown(Rect area, std::uint8_t attr) {
  for (int row = area.bottom; row > area.top; --row)
    for (int column = area.left; column <= area.right; ++column)
      put(row, column, cell(row - 1, column));
  for (int column = area.left; column <= area.right; ++column) put(area.top, column, {' ', attr});
}

void Screen::clear(std::uint8_t attr) { fill(1, 1, kRows * kColumns, ' ', attr); }

void Screen::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
}

std::string Screen::rowText(int row) const {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) out.push_back(static_cast<char>(cell(row, column).ch));
  return out;
}

std::string Screen::dumpText() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto code = charset::ToUnicode(cell(row, column).ch);
      charset::AppendUtf8(out, code == 0 ? U' ' : code);
    }
    out.push_back('\n');
  }
  return out;
}

std::string Screen::dumpAttrs() const {
  std::string out;
  char hex[4];
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      std::snprintf(hex, sizeof hex, "%02X", cell(row, column).attr);
      out += hex;
    }
    out.push_back('\n');
  }
  return out;
}

void Screen::markClean() { dirty_.fill(DirtySpan{}); }

void Screen::markAllDirty() { dirty_.fill(DirtySpan{1, kColumns}); }

}  // namespace q19::textui
