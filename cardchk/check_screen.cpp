// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/check_screen.h"

#include <string>

#include "cardchk/cardchk_context.h"

namespace q19::cardchk {
namespace {

using charset::operator""_cp;

// Draws the socket picture of the voltage check once and afterwards changes only colours as the
// pins take their levels. DrawCheckScreen opens the window, draws the socket and then writes the
// labels, the note and the legend; the note has to follow DrawSocket, which blanks the socket
// body. PinNumberCell ties drawing and marking together, since MarkPin recolours around the cells
// where the numbers were written.
constexpr int kPinsPerRow = 16;
constexpr int kLeftEdge = 5;    // the socket body's left side
constexpr int kRightEdge = 53;  // and its right side

// Three rows of 0x2F: the top edge with a tick between pins, the pin cells, the bottom edge.
void DrawPinRow(textui::Window& w, int r) {
  w.Write(r, kLeftEdge, "┌"_cp, kSocketAttr);
  w.Write(r + 2, kLeftEdge, "└"_cp, kSocketAttr);
  // Fifteen groups of three start at columns 6, 9 and so on to 48; the sixteenth, at 51, ends in
  // the corner at column 53.
  for (int i = 0; i < kPinsPerRow - 1; ++i) {
    w.Write(r, 6 + 3 * i, "──┬"_cp, kSocketAttr);
    w.Write(r + 2, 6 + 3 * i, "──┴"_cp, kSocketAttr);
  }
  w.Write(r, 51, "──┐"_cp, kSocketAttr);
  w.Write(r + 2, 51, "──┘"_cp, kSocketAttr);
  for (int i = 0; i < kPinsPerRow; ++i) w.Write(r + 1, 5 + 3 * i, "│  "_cp, kSocketAttr);
  w.Write(r + 1, kRightEdge, "│"_cp, kSocketAttr);
}

std::string PinNumber(int pin) {
  std::string text = std::to_string(pin);
  return text.size() < 2 ? " " + text : text;
}

void DrawSocket(textui::Window& w) {
  DrawPinRow(w, 1);
  DrawPinRow(w, 6);
  for (int pin = 1; pin <= 32; ++pin) {
    const PinCell at = PinNumberCell(pin);
    w.Write(at.row, at.column, PinNumber(pin), kSocketAttr);
  }
  // DrawPinRow left corners on these rows; they are overwritten with tees so that the sides run on
  // into the body.
  for (int row : {3, 6}) {
    w.Write(row, kLeftEdge, "├"_cp, kSocketAttr);
    w.Write(row, kRightEdge, "┤"_cp, kSocketAttr);
  }
  for (int row : {4, 5}) {
    w.Write(row, kLeftEdge, "│"_cp, kSocketAttr);
    w.Fill(row, kLeftEdge + 1, kRightEdge - kLeftEdge - 1, ' ', kSocketAttr);
    w.Write(row, kRightEdge, "│"_cp, kSocketAttr);
  }
  // The lever sits on the pin 17 side; "№" is the byte 252 that ends it.
  w.Write(2, kRightEdge, "╞"_cp, kSocketAttr);
  w.Write(2, kRightEdge + 1, "════№"_cp, 0x7F);
  // Pin 1 of a 32-, 28- and 24-pin chip.
  for (int column : {6, 12, 18}) w.Write(9, column, "°"_cp, 0x74);
}

void DrawLegend(textui::Window& w, const Texts& texts) {
  w.Write(10, 5, texts.legendTitle, 0x70);
  for (std::size_t i = 0; i < kLevelCount; ++i) {
    const int row = 11 + static_cast<int>(i);
    w.Write(row, 8, texts.legendSwatch, kLevelAttr[i]);
    w.Write(row, 10, texts.legend[i], 0x70);
  }
}

}  // namespace

textui::Window* DrawCheckScreen(textui::WindowStack& windows, const Texts& texts) {
  textui::Window* w = windows.Open(PlainWindow(kCheckWindowRect, kCheckWindowColours, texts.checkHeader));
  if (w == nullptr) return nullptr;
  DrawSocket(*w);
  w->Write(9, 52, texts.groundLabel, 0x70);
  w->Write(5, 6, texts.note, 0x2E);
  DrawLegend(*w, texts);
  return w;
}

void MarkPin(textui::Window& window, int pin, PinLevel level) {
  // PinNumberCell computes a cell for any number: pin 0 or 33 would give column 3, left of the
  // socket.
  if (pin < 1 || pin > 32) return;
  const PinCell at = PinNumberCell(pin);
  // Two columns wide, so the ticks beside the pin keep their colour: pin 24 takes columns 30 and
  // 31 of rows 1 to 3.
  for (int row = at.row - 1; row <= at.row + 1; ++row) window.ChangeAttr(row, at.column, 2, LevelAttr(level));
}

}  // namespace q19::cardchk
