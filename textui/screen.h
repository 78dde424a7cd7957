// SPDX-License-Identifier: GPL-3.0-or-later
// The 80 x 25 text screen: a CP866 character and an attribute byte per cell.
// Rows and columns count from 1, as the programs' layouts do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace q19::textui {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // high nibble background, low nibble foreground, bit 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Rect {  // outer corners, inclusive, 1-based
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Screen {
 public:
  Screen();

  textui::Cell Cell(int row, int column) const;
  void Put(int row, int column, textui::Cell cell);

  // Writes run on into the next row, as in video memory, and stop at the screen's end.
  void Write(int row, int column, std::string_view text, std::uint8_t attr);
  void Fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr);
  void ChangeAttr(int row, int column, int count, std::uint8_t attr);
  // Scroll the rectangle one row; the freed row becomes blanks in `attr`.
  void ScrollUp(Rect area, std::uint8_t attr);
  void ScrollDown(Rect area, std::uint8_t attr);
  void Clear(std::uint8_t attr = 0x07);

  void SetCursor(int row, int column);
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  // The text of a row (CP866 bytes), and a whole-screen dump for failure messages: the
  // characters as UTF-8, then the attributes in hexadecimal.
  std::string RowText(int row) const;
  std::string DumpText() const;
  std::string DumpAttrs() const;

  // Dirty tracking for the terminal front end: the changed columns of each row since the
  // last `MarkClean`.
  struct DirtySpan {
    int first = kColumns + 1;  // first changed column, or kColumns + 1 when clean
    int last = 0;
    bool empty() const { return first > last; }
  };
  const DirtySpan& Dirty(int row) const { return dirty_[static_cast<std::size_t>(row - 1)]; }
  void MarkClean();
  void MarkAllDirty();
  // Called after every cell that changes: the terminal front end shows the screen from
  // there at its limited rate, so long work that neither polls nor delays stays visible.
  // A copy of a screen has no hook; assigning to a screen keeps its own.
  void SetChangeHook(std::function<void()> hook) { changeHook_.call = std::move(hook); }

 private:
  static bool Inside(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }
  textui::Cell& At(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
  }
  void Touch(int row, int column);

  std::array<textui::Cell, kRows * kColumns> cells_{};
  std::array<DirtySpan, kRows> dirty_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  struct Hook {
    std::function<void()> call;
    Hook() = default;
    Hook(const Hook&) {}
    Hook& operator=(const Hook&) { return *this; }
  };
  Hook changeHook_;
};

}  // namespace q19::textui
