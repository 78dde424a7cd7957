// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the chip commands share: the counts of their pass windows and the key test
// between bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/hex.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/shell_window.h"
#include "textui/keyboard.h"

namespace q19::kestrel {

// A count in decimal, padded on the left with blanks to seven characters, and one blank.
std::string PassCountText(std::uint32_t count);

// The counts of a pass window (the blank check's and the comparison's).
struct PassCounts {
  std::uint32_t passesOk = 0;
  std::uint32_t passesNotOk = 0;
  std::uint32_t good = 0;  // of the last complete pass
  std::uint32_t bad = 0;

  // A complete pass: its byte counts replace the last ones, and it counts as OK without a
  // bad byte.
  void CountPass(std::uint32_t goodBytes, std::uint32_t badBytes) {
    good = goodBytes;
    bad = badBytes;
    ++(bad == 0 ? passesOk : passesNotOk);
  }
};

// The labels of a pass window on rows 2 to 7, in `attr`: the two global results, then the
// good and the bad bytes of the last pass.
void DrawPassLabels(ShellWindow& window, const std::array<std::string_view, 4>& labels, std::uint8_t attr);

// The counts beside their labels, in `success`, and the two failure counts in `failure`; a
// failure count of 0 keeps what its row showed before.
void ShowPassCounts(ShellWindow& window, const PassCounts& counts, std::uint8_t success, std::uint8_t failure);

// "A key is waiting" between bytes; an ending program counts as one, so that no pass loop
// outlives the terminal. The console keeps the real poll cheap.
inline bool KeyWaiting(KestrelContext& ctx) {
  return ctx.Ending() || ctx.Keyboard().KeyPressed();
}

// Consumes the key that stopped a pass loop (none is read when the program is ending).
void TakeStopKey(KestrelContext& ctx);

}  // namespace q19::kestrel
