// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's windows over the kit's window stack. A handle closes its window when it goes
// out of scope, so every way out of a command closes what the command opened; a window the
// kit cannot open ends the program through FatalWindowError.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "textui/window.h"

namespace q19::kestrel {

struct KestrelContext;

class ShellWindow {
 public:
  ShellWindow() = default;  // no window
  ShellWindow(ShellWindow&& other) noexcept
      : stack_(std::exchange(other.stack_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  ShellWindow& operator=(ShellWindow&& other) noexcept {
    if (this != &other) {
      Close();
      stack_ = std::exchange(other.stack_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  ~ShellWindow() { Close(); }

  // Null once closed (or when it never opened).
  textui::Window* Get() const { return stack_ ? stack_->Find(id_) : nullptr; }
  textui::Window* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Restores what the window covered; the windows above it (if any) stay as they were.
  void Close() {
    if (stack_ && id_ != 0) stack_->Close(id_);
    stack_ = nullptr;
    id_ = 0;
  }
  // Leaves the window on the screen for good (the about box outlives the program).
  void Release() {
    stack_ = nullptr;
    id_ = 0;
  }

 private:
  friend ShellWindow OpenWindow(KestrelContext& ctx, const textui::WindowSpec& spec);
  ShellWindow(textui::WindowStack& stack, std::uint32_t id) : stack_(&stack), id_(id) {}

  textui::WindowStack* stack_ = nullptr;
  std::uint32_t id_ = 0;
};

// Opens a framed, cleared window with the stack's current effects (shadow, explode,
// sound) unless the WindowSpec sets its own. When the kit cannot open it: FatalWindowError,
// and the handle is empty.
ShellWindow OpenWindow(KestrelContext& ctx, const textui::WindowSpec& spec);

// The usual window: outer corners, body, frame and header attributes, header text.
textui::WindowSpec FramedWindow(textui::Rect outer, std::uint8_t body, std::uint8_t frame,
                                std::uint8_t header, std::string_view headerText = {});

}  // namespace q19::kestrel
