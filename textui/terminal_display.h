// SPDX-License-Identifier: GPL-3.0-or-later
// The screen as terminal output: ECMA-48 / xterm control sequences and UTF-8 (or the
// CP866 bytes themselves on a terminal that is not UTF-8). Only the cells that differ
// from what the terminal already shows are sent. Nothing here touches curses or a real
// terminal: the bytes go to a sink, so they can be counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "textui/byte_sink.h"
#include "textui/screen.h"

namespace q19::textui {

struct DisplayCaps {
  // 16 or more: the bright foregrounds have colours of their own; 8: bright as bold;
  // fewer: monochrome (reverse, underline, bold and blink stand in for colours).
  int colours = 16;
  bool utf8 = true;
};

class TerminalDisplay {
 public:
  // `mouse`: the terminal reports mouse clicks while the display has it.
  TerminalDisplay(ByteSink& sink, DisplayCaps caps, bool mouse = false) : sink_(sink), caps_(caps), mouse_(mouse) {}

  // Takes over the terminal: mouse reports on (when asked); the next `Present` draws
  // every cell.
  void Begin();
  // The terminal's size. While it is below 80 x 25 a message stands in for the screen.
  void Resize(int rows, int columns);
  bool TooSmall() const { return rows_ < kRows || columns_ < kColumns; }
  // Sends the changed cells and the cursor, and marks the screen clean.
  void Present(Screen& screen);
  // The next `Present` draws every cell (after a resize, or when the terminal was used
  // by something else meanwhile).
  void Invalidate() { valid_ = false; }
  // The last frame, then the terminal given back with the picture left on it.
  void End(Screen& screen);
  // What gives the terminal back: attributes reset, mouse reports off (when they were
  // on), cursor shown at
  // the screen's cursor, or at the start of the next line when the picture goes on to its
  // right.
  std::string LeaveSequence(const Screen& screen) const;

  std::uint64_t BytesWritten() const { return bytes_; }
  int Frames() const { return frames_; }

 private:
  void Emit(int row, int column, Cell cell);
  void MoveTo(int row, int column);
  void AppendGlyph(std::string& out, Cell cell) const;
  std::string Sgr(std::uint8_t attr) const;
  void Send();
  void ShowTooSmall();

  ByteSink& sink_;
  DisplayCaps caps_;
  bool mouse_;
  std::string out_;
  std::array<Cell, kRows * kColumns> shown_{};  // what the terminal shows
  bool valid_ = false;                          // shown_ is true
  int attr_ = -1;                               // the terminal's current attribute, -1 unknown
  int row_ = 0, column_ = 0;                    // the terminal's cursor, 0 unknown
  int cursorVisible_ = -1;                      // -1 unknown
  int rows_ = kRows, columns_ = kColumns;
  bool messageShown_ = false;
  std::uint64_t bytes_ = 0;
  int frames_ = 0;
};

}  // namespace q19::textui
