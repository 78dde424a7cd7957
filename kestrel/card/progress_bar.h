// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of reading and programming: a bar of 76 cells on screen row 15.
#pragma once

#include <cstdint>
#include <string_view>

#include "kestrel/kit/shell_window.h"

namespace q19::kestrel {

struct KestrelContext;

inline constexpr int ProgressBarCells = 76;
inline constexpr std::uint8_t ProgressFilledCharacter = 0xB2;
inline constexpr std::uint8_t ProgressEmptyCharacter = 0xB1;

// count x 76 / total, rounded to the nearest cell (halves up), kept within the bar.
// An empty or negative total gives an empty bar.
int ProgressBarFill(std::int32_t count, std::int32_t total);

// The bar is redrawn at every multiple of 100 above 200 bytes, else every multiple of 5.
constexpr std::int32_t ProgressRedrawStep(std::int32_t rangeLength) {
  return rangeLength > 200 ? 100 : 5;
}

constexpr bool ProgressRedrawDue(std::int32_t count, std::int32_t rangeLength) {
  return count % ProgressRedrawStep(rangeLength) == 0;
}

class ProgressBar {
 public:
  ProgressBar() = default;
  explicit operator bool() const { return static_cast<bool>(window_); }
  void Close() { window_.Close(); }

 private:
  friend ProgressBar OpenProgressBar(KestrelContext& ctx, std::string_view title);
  friend void UpdateProgressBar(ProgressBar& bar, std::int32_t count, std::int32_t total,
                                std::uint8_t attr);
  explicit ProgressBar(ShellWindow window) : window_(std::move(window)) {}
  ShellWindow window_;
};

// Columns 1 to 80, rows 14 to 16, header " " + title + " ", the empty bar drawn.
// Empty when the window failed (the program is then ending).
ProgressBar OpenProgressBar(KestrelContext& ctx, std::string_view title);

// Draws ProgressBarFill(count, total) filled cells in `attr` from the bar's left end.
void UpdateProgressBar(ProgressBar& bar, std::int32_t count, std::int32_t total,
                       std::uint8_t attr);

}  // namespace q19::kestrel
