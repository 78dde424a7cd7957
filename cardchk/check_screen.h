// SPDX-License-Identifier: GPL-3.0-or-later
// The socket drawing of the voltage check and the colouring of its pins.
#pragma once

#include "cardchk/pin_level.h"
#include "cardchk/texts.h"
#include "textui/window.h"

namespace q19::cardchk {

inline constexpr textui::Rect kCheckWindowRect{10, 5, 70, 23};
inline constexpr textui::WindowColours kCheckWindowColours{0x70, 0x71, 0x74};
inline constexpr std::uint8_t kSocketAttr = 0x2F;

struct PinCell {
  int row, column;  // window-relative
  friend bool operator==(const PinCell&, const PinCell&) = default;
};

// Where a pin's two-digit number stands: pins 1 to 16 left to right along the bottom row,
// 17 to 32 right to left along the top row, so that pin 32 sits above pin 1.
constexpr PinCell PinNumberCell(int pin) {
  return pin <= 16 ? PinCell{7, 3 * pin + 3} : PinCell{2, 102 - 3 * pin};
}

// Opens the check window and draws the socket with every pin at LevelLow, the lever, the
// pin-1 markers, the note and the legend. Null when the window cannot be opened.
textui::Window* DrawCheckScreen(textui::WindowStack& windows, const Texts& texts);

// Gives the pin's number cells, and the two cells above and below them, the level's colour.
// The characters stay as drawn.
void MarkPin(textui::Window& window, int pin, PinLevel level);

}  // namespace q19::cardchk
