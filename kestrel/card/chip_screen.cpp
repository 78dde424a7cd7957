// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/card/chip_screen.h"

#include <cstdio>

namespace q19::kestrel {
namespace {

// Draws the fixed layout of a pass window. DrawPassLabels writes the labels once, and
// ShowPassCounts then overwrites only the eight columns to their left after a complete pass, so
// both must use the same rows.
constexpr int CountColumn = 4;
constexpr int PassesOkRow = 3, PassesNotOkRow = 4, GoodRow = 6, BadRow = 7;

}  // namespace

std::string PassCountText(std::uint32_t count) {
  char text[16];
  // Up to 9999999 the text is eight characters; the largest 32-bit count has ten digits and still
  // fits the array.
  std::snprintf(text, sizeof text, "%7u ", static_cast<unsigned>(count));
  return text;
}

void DrawPassLabels(ShellWindow& window, const std::array<std::string_view, 4>& labels, std::uint8_t attr) {
  window->Write(2, 10, "Global results:", attr);
  window->Write(PassesOkRow, 13, labels[0], attr);
  window->Write(PassesNotOkRow, 13, labels[1], attr);
  window->Write(5, 10, "Last test results:", attr);
  window->Write(GoodRow, 13, labels[2], attr);
  window->Write(BadRow, 13, labels[3], attr);
}

void ShowPassCounts(ShellWindow& window, const PassCounts& counts, std::uint8_t success, std::uint8_t failure) {
  window->Write(PassesOkRow, CountColumn, PassCountText(counts.passesOk), success);
  if (counts.passesNotOk != 0) window->Write(PassesNotOkRow, CountColumn, PassCountText(counts.passesNotOk), failure);
  window->Write(GoodRow, CountColumn, PassCountText(counts.good), success);
  if (counts.bad != 0) window->Write(BadRow, CountColumn, PassCountText(counts.bad), failure);
}

void TakeStopKey(KestrelContext& ctx) {
  // KeyWaiting is also true for an ending program with no key in the queue, so the read is skipped
  // then.
  if (!ctx.Ending()) ctx.Keyboard().ReadKey();
}

}  // namespace q19::kestrel
