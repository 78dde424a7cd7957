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
  std::uint32_t id() const { return id_; }
  Rect outer() const { return outer_; }
  Rect interior() const { return {outer_.left + 1, outer_.top + 1, outer_.right - 1, outer_.bottom - 1}; }
  int width() const { return outer_.width() - 2; }
  int height() const { return outer_.height() - 2; }
  const WindowColours& colours() const { return colours_; }
  const std::string& header() const { return header_; }

  // Window-relative output: row 1, column 1 is the interior's top-left cell. Everything
  // is clipped to the interior.
  void write(int row, int column, std::string_view text, std::uint8_t attr);
  void write(int row, int column, std::string_view text) { write(row, column, text, colours_.body); }
  // Centred on an interior row, at the column `centredColumn` gives.
  void writeCentred(int row, std::string_view text, std::uint8_t attr);
  // `centreInWidth(text, width)` written at row, column.
  void writeCentredInWidth(int row, int column, int width, std::string_view text, std::uint8_t attr);
  void fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr);
  void changeAttr(int row, int column, int count, std::uint8_t attr);
  void clear();  // the interior, in the body colour
  void scrollUp();
  void scrollDown();
  // Places the screen's cursor on an interior cell.
  void placeCursor(int row, int column);

  // Line output with the window's own cursor, which starts at row 1, column 1. A text
  // that reaches the right edge wraps; a new line below the last row scrolls the
  // interior up one row. The screen's cursor is not moved.
  void print(std::string_view text, std::uint8_t attr);
  void print(std::string_view text) { print(text, colours_.body); }
  void newLine();
  void printLine(std::string_view text, std::uint8_t attr) {
    print(text, attr);
    newLine();
  }
  void printLine(std::string_view text) { printLine(text, colours_.body); }
  int lineRow() const { return lineRow_; }
  int lineColumn() const { return lineColumn_; }
  void setLineCursor(int row, int column);

 private:
  friend class WindowStack;
  Window(Screen& screen, std::uint32_t id, const WindowSpec& spec, const PopupEffects& effects);

  // Cells of the outer rectangle and of the shadow, in a fixed order.
  std::vector<std::pair<int, int>> coveredCells() const;
  std::vector<std::pair<int, int>> shadowCells() const;
  void saveUnder();
  void restoreUnder();
  std::vector<Cell> captureImage() const;  // the outer rectangle as it shows now
  void paintImage(const std::vector<Cell>& image);
  void drawShadow();
  void drawFrame(Rect rect, bool withHeader);
  void draw();

  Screen& screen_;
  std::uint32_t id_;
  Rect outer_;
  WindowColours colours_;
  std::string header_;
  FrameSet frame_;
  PopupEffects effects_;
  std::vector<Cell> under_;  // what coveredCells() held before the window came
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
  PopupEffects& defaults() { return defaults_; }
  const PopupEffects& defaults() const { return defaults_; }
  void setShadow(bool on) { defaults_.shadow = on; }
  void setShadowAttr(std::uint8_t attr) { defaults_.shadowAttr = attr; }
  void setExplode(bool on) { defaults_.explode = on; }
  void setExplodeDelay(unsigned ms) { defaults_.explodeDelayMs = ms; }
  void setSound(bool on) { defaults_.sound = on; }

  // Opens a framed, cleared window on top. Null when it does not fit the screen or has
  // no interior; the screen is then unchanged.
  Window* open(const WindowSpec& spec);
  // Closes the top window, restoring what it covered. False when none is open.
  bool close();
  // Closes any open window. The windows above it are lifted off and put back, so every
  // cell ends as if the windows had closed in reverse order. False when it is not open.
  bool close(Window& window);
  bool close(std::uint32_t id);
  // Moves a window by whole columns and rows, restoring what it left and saving what it
  // now covers. False, and nothing moves, when it would leave the screen.
  bool move(Window& window, int dColumns, int dRows);
  void closeAll();

  Window* top() { return stack_.empty() ? nullptr : stack_.back().get(); }
  Window* find(std::uint32_t id);
  bool isOpen(const Window& window) const;
  std::size_t size() const { return stack_.size(); }

 private:
  void explode(Window& window);
  std::size_t indexOf(const Window& window) const;
  // Takes windows [from, end) off the screen, returning their images top first.
  std::vector<std::vector<Cell>> lift(std::size_t from);
  void putBack(std::size_t from, std::vector<std::vector<Cell>> images);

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
  WindowGuard(WindowStack& stack, Window* window) : stack_(stack), id_(window ? window->id() : 0) {}
  ~WindowGuard() {
    if (id_ != 0) stack_.close(id_);
  }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  Window* get() { return stack_.find(id_); }
  explicit operator bool() { return get() != nullptr; }

 private:
  WindowStack& stack_;
  std::uint32_t id_;
};

}  // namespace q19::textui
