// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the self-test works with: the card, the console (screen, windows, keys,
// speaker), the clock of its waits and the language's texts.
#pragma once

#include <string_view>

#include "cardchk/test_card.h"
#include "cardchk/texts.h"
#include "textui/console.h"

namespace q19::cardchk {

inline bool IsEsc(textui::Key key) { return key.ch == 0x1B; }

// The self-test's windows: framed, with a header, without shadow or explode effect.
inline textui::WindowSpec PlainWindow(textui::Rect outer, textui::WindowColours colours, std::string_view header) {
  textui::WindowSpec spec;
  spec.outer = outer;
  spec.colours = colours;
  spec.header = header;
  spec.effects = textui::PopupEffects{.shadow = false, .explode = false};
  return spec;
}

struct CardchkContext {
  TestCard& card;
  textui::Console& console;
  const Texts& texts;
  portio::Clock& delays;  // the console's clock, or a virtual one under --fast

  textui::Screen& Screen() { return console.Screen(); }
  textui::WindowStack& Windows() { return console.Windows(); }
  portio::Clock& Clock() { return delays; }
  portio::Tone& Tone() { return console.Tone(); }
  textui::Key ReadKey() { return console.Keyboard().ReadKey(); }
  // The user or the system asked the program to end: go straight to the orderly end.
  bool StopRequested() const { return console.TerminationRequested(); }
};

}  // namespace q19::cardchk
