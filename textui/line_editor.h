// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line string editor: a prompt, then a field of at most `width` characters.
//
// Keys: printable characters insert (or overwrite, after Ins); Left, Right, Home, End
// move; Backspace deletes left of the cursor, Del under it; Enter ends; Esc ends and is
// reported. The first printable key typed replaces the preset text, as DOS field
// editors do; any editing key first keeps the preset for editing instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textui/console.h"
#include "textui/key.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace q19::textui {

struct LineEditSpec {
  int row = 1;  // screen position of the prompt
  int column = 1;
  std::string_view prompt{};  // CP866; the field follows it directly
  std::uint8_t promptAttr = 0x07;
  int width = 1;  // the field's length and the text's greatest length (1 to 255)
  // A longer greatest length (up to 255): the text then scrolls inside the field so that
  // the cursor stays in view. 0 keeps it at `width`.
  int maxLength = 0;
  std::uint8_t textAttr = 0x07;
  std::uint8_t controlAttr = 0x07;  // control characters (below 0x20) in the text
};

struct LineEditResult {
  std::string text;     // as the user left it (the preset, cut to width, when untouched)
  bool escaped = false;  // left with Esc
};

LineEditResult EditLine(Screen& screen, Keyboard& keyboard, const LineEditSpec& spec, std::string_view preset);
inline LineEditResult EditLine(Console& console, const LineEditSpec& spec, std::string_view preset) {
  return EditLine(console.Screen(), console.Keyboard(), spec, preset);
}

}  // namespace q19::textui
