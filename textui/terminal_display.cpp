// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_display.h"

#include <algorithm>
#include <string_view>

#include "charset/cp866.h"

namespace q19::textui {

namespace {

// PC colour numbers (blue 1, red 4, brown 6) in ANSI order (red 1, blue 4, yellow 3).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

}  // namespace

void TerminalDisplay::begin() {
  if (mouse_) out_ += kMouseOn;
  valid_ = false;
  send();
}

void TerminalDisplay::resize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  messageShown_ = false;
  valid_ = false;
}

std::string TerminalDisplay::sgr(std::uint8_t attr) const {
  std::string s = "\x1b[0";
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (caps_.colours >= 8) {
    s += ';';
    if (caps_.colours >= 16 && fg >= 8) {
      appendNumber(s, 90 + kAnsi[fg - 8]);
    } else {
      appendNumber(s, 30 + kAnsi[fg & 7]);
      if (fg >= 8) s += ";1";
    }
    s += ';';
    appendNumber(s, 40 + kAnsi[bg]);
  } else {
    // Monochrome, as on a monochrome adapter: light background is reverse, foreground 1
    // underline, the intensity bit bold.
    if (attr & 0x08) s += ";1";
    if ((attr & 0x07) == 0x01) s += ";4";
    if (bg == 7) s += ";7";
  }
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void TerminalDisplay::appendGlyph(std::string& out, Cell cell) const {
  // A monochrome display shows nothing for black on black.
  const bool invisible = caps_.colours < 8 && (cell.attr & 0x77) == 0;
  const std::uint8_t ch = invisible || cell.ch == 0 ? ' ' : cell.ch;
  if (caps_.utf8)
    charset::AppendUtf8(out, charset::ToUnicode(ch));
  else
    out.push_back(static_cast<char>(ch < 0x20 || ch == 0x7F ? '?' : ch));
}

void TerminalDisplay::moveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  // Over a short gap on the same row, repeating the cells already there is cheaper
  // than a cursor move.
  if (row == row_ && column > column_ && column - column_ <= 4) {
    std::string fill;
    bool sameAttr = true;
    for (int c = column_; c < column; ++c) {
      const Cell shown = shown_[static_cast<std::size_t>((row - 1) * kColumns + c - 1)];
      sameAttr = sameAttr && shown.attr == attr_;
      appendGlyph(fill, shown);
    }
    if (sameAttr && fill.size() < 6) {
      out_ += fill;
      column_ = column;
      return;
    }
  }
  out_ += "\x1b[";
  appendNumber(out_, row);
  out_ += ';';
  appendNumber(out_, column);
  out_ += 'H';
  row_ = row;
  column_ = column;
}

void TerminalDisplay::emit(int row, int column, Cell cell) {
  moveTo(row, column);
  if (cell.attr != attr_) {
    out_ += sgr(cell.attr);
    attr_ = cell.attr;
  }
  appendGlyph(out_, cell);
  shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = cell;
  // After the last column the terminal's cursor waits to wrap: place it anew.
  if (column == kColumns)
    row_ = column_ = 0;
  else
    column_ = column + 1;
}

void TerminalDisplay::showTooSmall() {
  out_ += "\x1b[0m\x1b[H\x1b[2J";
  attr_ = -1;
  const std::string text = "The terminal is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                           "; this program needs 80 x 25. Enlarge it, or press Esc to leave.";
  const int width = std::max(columns_, 10);
  int row = 1;
  std::size_t at = 0;
  while (at < text.size() && row <= std::max(rows_, 1)) {
    std::size_t length = std::min(text.size() - at, static_cast<std::size_t>(width));
    if (at + length < text.size()) {
      const std::size_t space = text.rfind(' ', at + length);
      if (space != std::string::npos && space > at) length = space - at;
    }
    out_ += "\x1b[";
    appendNumber(out_, row++);
    out_ += ";1H";
    out_ += text.substr(at, length);
    at += length;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  row_ = column_ = 0;
  messageShown_ = true;
}

void TerminalDisplay::present(Screen& screen) {
  if (tooSmall()) {
    if (!messageShown_) showTooSmall();
    valid_ = false;
    send();
    return;
  }
  if (!valid_) {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
    row_ = column_ = 0;
    cursorVisible_ = -1;
  }
  for (int row = 1; row <= kRows; ++row) {
    const Screen::DirtySpan span = valid_ ? screen.dirty(row) : Screen::DirtySpan{1, kColumns};
    for (int column = span.first; column <= span.last; ++column) {
      const Cell cell = screen.cell(row, column);
      if (valid_ && shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] == cell) continue;
      emit(row, column, cell);
    }
  }
  valid_ = true;
  screen.markClean();
  const int visible = screen.cursorVisible() ? 1 : 0;
  if (visible) moveTo(screen.cursorRow(), screen.cursorColumn());
  if (visible != cursorVisible_) out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorVisible_ = visible;
  if (!out_.empty()) ++frames_;
  send();
}

std::string TerminalDisplay::leaveSequence(const Screen& screen) const {
  std::string s = "\x1b[0m";
  if (mouse_) s += kMouseOff;
  s += "\x1b[";
  s += std::to_string(std::min(screen.cursorRow(), std::max(rows_, 1)));
  s += ";";
  s += std::to_string(screen.cursorColumn());
  s += "H";
  // The shell's prompt comes next: where the picture goes on to the right of the cursor
  // (a program cut short), it starts on the next line instead of writing over it.
  if (!tooSmall())
    for (int column = screen.cursorColumn(); column <= kColumns; ++column)
      if (const Cell c = screen.cell(screen.cursorRow(), column); c.ch != ' ' || c.attr != 0x07) {
        s += "\r\n";
        break;
      }
  s += "\x1b[?25h";
  return s;
}

void TerminalDisplay::end(Screen& screen) {
  present(screen);
  out_ += leaveSequence(screen);
  send();
}

void TerminalDisplay::send() {
  if (out_.empty()) return;
  bytes_ += out_.size();
  sink_.write(out_);
  out_.clear();
}

}  // namespace q19::textui
