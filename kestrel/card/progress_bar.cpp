// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/card/progress_bar.h"

#include <cmath>
#include <string>

#include "kestrel/kit/context.h"
#include "textui/screen.h"

namespace q19::kestrel {
namespace {

// Draws a framed progress window and fills its bar from the left as a count grows. Opening writes
// the whole row of empty cells once; an update works out the number of filled cells and overwrites
// just those. Filled cells are not turned back into empty ones, so the bar does not shrink if a
// later count is smaller.
constexpr textui::Rect ProgressFrame{1, 14, 80, 16};
constexpr int BarRow = 1;     // window-relative
constexpr int BarColumn = 2;  // screen columns 3 to 78

}  // namespace

int ProgressBarFill(std::int32_t count, std::int32_t total) {
  if (total <= 0 || count <= 0) return 0;
  // The cast to double comes first, so count x 76 cannot overflow 32 bits. For 100 of 2048 this is
  // floor(3.71 + 0.5) = 4.
  double cells = std::floor(static_cast<double>(count) * ProgressBarCells / total + 0.5);
  return cells >= ProgressBarCells ? ProgressBarCells : static_cast<int>(cells);
}

ProgressBar OpenProgressBar(KestrelContext& ctx, std::string_view title) {
  std::string header = " ";
  header.append(title).append(" ");
  ShellWindow window = OpenWindow(ctx, FramedWindow(ProgressFrame, 0x71, 0x70, 0x70, header));
  if (!window) return {};
  ctx.Screen().SetCursorVisible(false);
  window->Write(BarRow, BarColumn,
               std::string(ProgressBarCells, static_cast<char>(ProgressEmptyCharacter)), 0x70);
  return ProgressBar(std::move(window));
}

void UpdateProgressBar(ProgressBar& bar, std::int32_t count, std::int32_t total,
                       std::uint8_t attr) {
  if (!bar) return;
  int cells = ProgressBarFill(count, total);
  if (cells == 0) return;
  bar.window_->Write(BarRow, BarColumn,
                    std::string(static_cast<std::size_t>(cells),
                                static_cast<char>(ProgressFilledCharacter)),
                    attr);
}

}  // namespace q19::kestrel
