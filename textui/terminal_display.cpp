// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_display.h"

#include <algorithm>
#include <string_view>

#include "charset/cp866.h"

namespace q19::textui {

namespace {

// PC colour numbers (blue 1, red 4, brown 6) in ANSI order (red 1, blue 4, yellow 3).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Mode 1000 reports button presses and releases; 1006 selects the SGR form of those reports.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

}  // namespace

// Clearing `valid_` makes the next `Present` wipe the terminal and draw every cell, so this also
// serves when the terminal is taken again after a stop.
void TerminalDisplay::Begin() {
  if (mouse_) out_ += kMouseOn;
  valid_ = false;
  Send();
}

void TerminalDisplay::Resize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  // The message names the size and is wrapped to it, so a new size needs it written again.
  messageShown_ = false;
  valid_ = false;
}

// Each sequence starts with a reset and so never depends on the attribute before it. For 0x1E
// (foreground 14, background 1), 16 colours give "0;93;44" and 8 colours give "0;33;1;44", where
// bold stands in for the bright half.
std::string TerminalDisplay::Sgr(std::uint8_t attr) const {
  std::string s = "\x1b[0";
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (caps_.colours >= 8) {
    s += ';';
    if (caps_.colours >= 16 && fg >= 8) {
      AppendNumber(s, 90 + kAnsi[fg - 8]);
    } else {
      AppendNumber(s, 30 + kAnsi[fg & 7]);
      if (fg >= 8) s += ";1";
    }
    s += ';';
    AppendNumber(s, 40 + kAnsi[bg]);
  } else {
    // Monochrome, as on a monochrome adapter: light background is reverse, foreground 1
    // underline, the intensity bit bold.
    if (attr & 0x08) s += ";1";
    if ((attr & 0x07) == 0x01) s += ";4";
    if (bg == 7) s += ";7";
  }
  // Bit 7 is blink, which is why the background above has only three bits.
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void TerminalDisplay::AppendGlyph(std::string& out, Cell cell) const {
  // A monochrome display shows nothing for black on black.
  const bool invisible = caps_.colours < 8 && (cell.attr & 0x77) == 0;
  // The 0x77 mask leaves out intensity and blink, so 0x08 and 0x80 are invisible in monochrome
  // too.
  const std::uint8_t ch = invisible || cell.ch == 0 ? ' ' : cell.ch;
  if (caps_.utf8)
    charset::AppendUtf8(out, charset::ToUnicode(ch));
  else
    out.push_back(static_cast<char>(ch < 0x20 || ch == 0x7F ? '?' : ch));
}

// Row and column 0 mean that the cursor's place is unknown; they match no cell, so a full move is
// sent.
void TerminalDisplay::MoveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  // Over a short gap on the same row, repeating the cells already there is cheaper
  // than a cursor move.
  if (row == row_ && column > column_ && column - column_ <= 4) {
    std::string fill;
    // The gap is repeated without changing colours, so each cell in it must already have the
    // attribute in force.
    bool sameAttr = true;
    for (int c = column_; c < column; ++c) {
      const Cell shown = shown_[static_cast<std::size_t>((row - 1) * kColumns + c - 1)];
      sameAttr = sameAttr && shown.attr == attr_;
      AppendGlyph(fill, shown);
    }
    // The shortest full move, such as ESC[1;1H, takes six bytes. Four ASCII cells are cheaper, but
    // two box-drawing characters in UTF-8 already take six.
    if (sameAttr && fill.size() < 6) {
      out_ += fill;
      column_ = column;
      return;
    }
  }
  out_ += "\x1b[";
  AppendNumber(out_, row);
  out_ += ';';
  AppendNumber(out_, column);
  out_ += 'H';
  row_ = row;
  column_ = column;
}

void TerminalDisplay::Emit(int row, int column, Cell cell) {
  MoveTo(row, column);
  if (cell.attr != attr_) {
    out_ += Sgr(cell.attr);
    attr_ = cell.attr;
  }
  AppendGlyph(out_, cell);
  // `Present` compares against this record, and `MoveTo` repeats cells from it, so it must match
  // what was sent.
  shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = cell;
  // After the last column the terminal's cursor waits to wrap: place it anew.
  if (column == kColumns)
    row_ = column_ = 0;
  else
    column_ = column + 1;
}

void TerminalDisplay::ShowTooSmall() {
  out_ += "\x1b[0m\x1b[H\x1b[2J";
  attr_ = -1;
  const std::string text = "The terminal is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                           "; this program needs 80 x 25. Enlarge it, or press Esc to leave.";
  // A floor of 10 keeps the loop advancing even when the width is 0.
  const int width = std::max(columns_, 10);
  int row = 1;
  std::size_t at = 0;
  while (at < text.size() && row <= std::max(rows_, 1)) {
    std::size_t length = std::min(text.size() - at, static_cast<std::size_t>(width));
    if (at + length < text.size()) {
      // Searching from one past the line's end lets a word that exactly fills the line stay whole.
      // At 40 x 20 the first line breaks at index 37, after "program"; a word wider than the line
      // is cut.
      const std::size_t space = text.rfind(' ', at + length);
      if (space != std::string::npos && space > at) length = space - at;
    }
    out_ += "\x1b[";
    AppendNumber(out_, row++);
    out_ += ";1H";
    out_ += text.substr(at, length);
    at += length;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  row_ = column_ = 0;
  messageShown_ = true;
}

// Sends only what differs from the picture last shown, or everything when `valid_` is false. While
// the terminal is too small the message is written once per size, and the screen's dirty spans
// stay unserved.
void TerminalDisplay::Present(Screen& screen) {
  if (TooSmall()) {
    if (!messageShown_) ShowTooSmall();
    // Once the terminal is large enough again, the message must be wiped and the whole screen
    // drawn.
    valid_ = false;
    Send();
    return;
  }
  if (!valid_) {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
    row_ = column_ = 0;
    // Matches neither 0 nor 1, so the cursor's visibility is sent again.
    cursorVisible_ = -1;
  }
  for (int row = 1; row <= kRows; ++row) {
    const Screen::DirtySpan span = valid_ ? screen.Dirty(row) : Screen::DirtySpan{1, kColumns};
    for (int column = span.first; column <= span.last; ++column) {
      const Cell cell = screen.Cell(row, column);
      // A span runs from the first to the last change, so it can hold cells that are already right
      // on the terminal.
      if (valid_ && shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] == cell) continue;
      Emit(row, column, cell);
    }
  }
  valid_ = true;
  screen.MarkClean();
  const int visible = screen.CursorVisible() ? 1 : 0;
  // Drawing leaves the cursor after the last cell sent; a hidden one can stay there.
  if (visible) MoveTo(screen.CursorRow(), screen.CursorColumn());
  if (visible != cursorVisible_) out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorVisible_ = visible;
  if (!out_.empty()) ++frames_;
  Send();
}

// Changes no state, so the session can store a fresh copy after each flush for its signal handler.
std::string TerminalDisplay::LeaveSequence(const Screen& screen) const {
  std::string s = "\x1b[0m";
  if (mouse_) s += kMouseOff;
  s += "\x1b[";
  // A terminal with fewer rows than the screen gets the cursor on its last row.
  s += std::to_string(std::min(screen.CursorRow(), std::max(rows_, 1)));
  s += ";";
  s += std::to_string(screen.CursorColumn());
  s += "H";
  // The shell's prompt comes next: where the picture goes on to the right of the cursor
  // (a program cut short), it starts on the next line instead of writing over it.
  if (!TooSmall())
    for (int column = screen.CursorColumn(); column <= kColumns; ++column)
      if (const Cell c = screen.Cell(screen.CursorRow(), column); c.ch != ' ' || c.attr != 0x07) {
        s += "\r\n";
        break;
      }
  s += "\x1b[?25h";
  return s;
}

// The leave sequence moves the cursor and resets colours without updating the tracked state, so
// `Begin` must come before any further `Present`.
void TerminalDisplay::End(Screen& screen) {
  Present(screen);
  out_ += LeaveSequence(screen);
  Send();
}

void TerminalDisplay::Send() {
  if (out_.empty()) return;
  bytes_ += out_.size();
  sink_.Write(out_);
  out_.clear();
}

}  // namespace q19::textui
