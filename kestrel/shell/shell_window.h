// The shell's windows: framed, cleared, with body, frame and header attributes and a header
// text; they close in the reverse order of opening. A handle closes its window when it
// goes out of scope, so every way out of a command closes what the command opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textui/screen.h"

namespace q19::kestrel {

struct KestrelContext;

struct WindowSpec {
  textui::Rect frame;  // outer corners, 1-based, inclusive
  std::uint8_t body;
  std::uint8_t frameAttr;
  std::uint8_t headerAttr;
  std::string_view header;  // empty: none
};

class ShellWindow {
 public:
  ShellWindow() = default;  // no window
  ShellWindow(ShellWindow&& other) noexcept;
  ShellWindow& operator=(ShellWindow&& other) noexcept;
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  ~ShellWindow() { close(); }

  explicit operator bool() const { return ctx_ != nullptr; }

  // Rows and columns count from the interior's top-left cell, 1-based.
  void write(int row, int column, std::string_view text, std::uint8_t attr);
  // ((L + R + 1) div 2) - (n div 2) + 1 on interior row `row`, L and R 0-based.
  void writeCentred(int row, std::string_view text, std::uint8_t attr);
  // Moves the whole window (and what it covers) by the given cells.
  void moveBy(int columns, int rows);
  // Pre: this is the top window. Restores what it covered.
  void close();

 private:
  friend ShellWindow OpenWindow(KestrelContext& ctx, const WindowSpec& spec);
  ShellWindow(KestrelContext& ctx, std::size_t depth) : ctx_(&ctx), depth_(depth) {}

  KestrelContext* ctx_ = nullptr;
  std::size_t depth_ = 0;  // place in the window stack
};

// Opens the window with the kit's shadow, explode and sound settings. When the kit cannot
// open it: FatalWindowError, and the handle is empty.
ShellWindow OpenWindow(KestrelContext& ctx, const WindowSpec& spec);

}  // namespace q19::kestrel
