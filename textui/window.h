// SPDX-License-Identifier: GPL-3.0-or-later
// Framed pop-up windows, kept as a stack over the screen. Each window saves the cells it
// covers (its shadow included) and gives them back when it closes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portio/clock.h"
#include "portio/tone.h"
#include "textui/screen.h"

namespace q19::textui {

struct FrameSet {
  std::uint8_t upperLeft, lowerLeft, upperRight, lowerRight, horizontal, vertical;
  friend bool operator==(const FrameSet&, const FrameSet&) = default;
};
// ╒ ╘ ╕ ╛ ═ │ : the windows' frame.
inline constexpr FrameSet kWindowFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
// ╔ ╚ ╗ ╝ ═ ║ : the menus' frame.
inline constexpr FrameSet kDoubleFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};

struct WindowColours {
  std::uint8_t body = 0x07;
  std::uint8_t frame = 0x07;
  std::uint8_t header = 0x07;
};

// How a window comes onto the screen. The shadow darkens the cells one row below and
// two columns right of the window (their characters stay). The explode effect grows the
// frame from the centre in steps of `explodeDelayMs`, sounding a rising tone while it
// grows when `sound` is on.
struct PopupEffects {
  bool shadow = true;
  std::uint8_t shadowAttr = 0x08;
  bool explode = false;
  unsigned explodeDelayMs = 15;
  bool sound = false;
};

struct WindowSpec {
  Rect outer{1, 1, kColumns, kRows};  // outer corners, frame included
  WindowColours colours{};
  std::string_view header{};  // CP866, centred in the top frame line; empty: none
  FrameSet frame = kWindowFrame;
  std::optional<PopupEffects> effects{};  // unset: the stack's defaults
};

class WindowStack;

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A number no other window of the stack had or will have.
  std::uint32_t Id() const { return id_; }
  Rect Outer() const { return outer_; }
  Rect Interior() const { return {outer_.left + 1, outer_.top + 1, outer_.right - 1, outer_.bottom - 1}; }
  int Width() const { return outer_.Width() - 2; }
  int Height() const { return outer_.Height() - 2; }
  const WindowColours& Colours() const { return colours_; }
  const std::string& Header() const { return header_; }

  // Window-relative output: row 1, column 1 is the interior's top-left cell. Everything
  // is clipped to the interior.
  void Write(int row, int column, std::string_view text, std::uint8_t attr);
  void Write(int row, int column, std::string_view text) { Write(row, column, text, colours_.body); }
  // Centred on an interior row, at the column `CentredColumn` gives.
  void WriteCentred(int row, std::string_view text, std::uint8_t attr);
  // `centreInWidth(text, width)` written at row, column.
  void WriteCentredInWidth(int row, int column, int width, std::string_view text, std::uint8_t attr);
  void Fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr);
  void ChangeAttr(int row, int column, int count, std::uint8_t attr);
  void Clear();  // the interior, in the body colour
  void ScrollUp();
  void ScrollDown();
  // Places the screen's cursor on an interior cell.
  void PlaceCursor(int row, int column);

  // Line output with the window's own cursor, which starts at row 1, column 1. A text
  // that reaches the right edge wraps; a new line below the last row scrolls the
  // interior up one row. The screen's cursor is not moved.
  void Print(std::string_view text, std::uint8_t attr);
  void Print(std::string_view text) { Print(text, colours_.body); }
  void NewLine();
  void PrintLine(std::string_view text, std::uint8_t attr) {
    Print(text, attr);
    NewLine();
  }
  void PrintLine(std::string_view text) { PrintLine(text, colours_.body); }
  int LineRow() const { return lineRow_; }
  int LineColumn() const { return lineColumn_; }
  void SetLineCursor(int row, int column);

 private:
  friend class WindowStack;
  Window(Screen& screen, std::uint32_t id, const WindowSpec& spec, const PopupEffects& effects);

  // Cells of the outer rectangle and of the shadow, in a fixed order.
  std::vector<std::pair<int, int>> CoveredCells() const;
  std::vector<std::pair<int, int>> ShadowCells() const;
  void SaveUnder();
  void RestoreUnder();
  std::vector<Cell> CaptureImage() const;  // the outer rectangle as it shows now
  void PaintImage(const std::vector<Cell>& image);
  void DrawShadow();
  void DrawFrame(Rect rect, bool withHeader);
  void Draw();

  Screen& screen_;
  std::uint32_t id_;
  Rect outer_;
  WindowColours colours_;
  std::string header_;
  FrameSet frame_;
  PopupEffects effects_;
  std::vector<Cell> under_;  // what CoveredCells() held before the window came
  int lineRow_ = 1;
  int lineColumn_ = 1;
};

class WindowStack {
 public:
  WindowStack(Screen& screen, portio::Clock& clock, portio::Tone& tone);
  ~WindowStack();
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  // The effects of windows whose WindowSpec does not give its own.
  PopupEffects& Defaults() { return defaults_; }
  const PopupEffects& Defaults() const { return defaults_; }
  void SetShadow(bool on) { defaults_.shadow = on; }
  void SetShadowAttr(std::uint8_t attr) { defaults_.shadowAttr = attr; }
  void SetExplode(bool on) { defaults_.explode = on; }
  void SetExplodeDelay(unsigned ms) { defaults_.explodeDelayMs = ms; }
  void SetSound(bool on) { defaults_.sound = on; }

  // Opens a framed, cleared window on top. Null when it does not fit the screen or has
  // no interior; the screen is then unchanged.
  Window* Open(const WindowSpec& spec);
  // Closes the top window, restoring what it covered. False when none is open.
  bool Close();
  // Closes any open window. The windows above it are lifted off and put back, so every
  // cell ends as if the windows had closed in reverse order. False when it is not open.
  bool Close(Window& window);
  bool Close(std::uint32_t id);
  // Moves a window by whole columns and rows, restoring what it left and saving what it
  // now covers. False, and nothing moves, when it would leave the screen.
  bool Move(Window& window, int dColumns, int dRows);
  void CloseAll();

  Window* Top() { return stack_.empty() ? nullptr : stack_.back().get(); }
  Window* Find(std::uint32_t id);
  bool IsOpen(const Window& window) const;
  std::size_t size() const { return stack_.size(); }

 private:
  void Explode(Window& window);
  std::size_t IndexOf(const Window& window) const;
  // Takes windows [from, end) off the screen, returning their images top first.
  std::vector<std::vector<Cell>> Lift(std::size_t from);
  void PutBack(std::size_t from, std::vector<std::vector<Cell>> images);

  Screen& screen_;
  portio::Clock& clock_;
  portio::Tone& tone_;
  PopupEffects defaults_;
  std::vector<std::unique_ptr<Window>> stack_;
  std::uint32_t nextId_ = 1;
};

// Closes its window when it goes out of scope (unless it was closed before).
class WindowGuard {
 public:
  WindowGuard(WindowStack& stack, Window* window) : stack_(stack), id_(window ? window->Id() : 0) {}
  ~WindowGuard() {
    if (id_ != 0) stack_.Close(id_);
  }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  Window* Get() { return stack_.Find(id_); }
  explicit operator bool() { return Get() != nullptr; }

 private:
  WindowStack& stack_;
  std::uint32_t id_;
};

}  // namespace q19::textui
