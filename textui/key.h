// SPDX-License-Identifier: GPL-3.0-or-later
// Keys as the PC BIOS gives them: a character with its scan code, or 0 and the scan code
// of an extended key. Decoded once, at the terminal's edge.
#pragma once

#include <cstdint>

namespace q19::textui {

struct Key {
  std::uint8_t ch = 0;    // CP866 character; 0 for an extended key
  std::uint8_t scan = 0;  // PC scan code
  // A mouse click carries the screen cell it hit (1-based); kMouseClick in `scan`.
  std::uint8_t mouseRow = 0;
  std::uint8_t mouseColumn = 0;

  bool Extended() const { return ch == 0; }
  // Characters compare by character alone: a terminal does not tell their scan codes.
  friend bool operator==(const Key& a, const Key& b) {
    return a.ch == b.ch && (a.ch != 0 || a.scan == b.scan);
  }
};

namespace scan {
inline constexpr std::uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
inline constexpr std::uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F,
                              kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44,
                              kF11 = 0x85, kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B,
                              kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51,
                              kIns = 0x52, kDel = 0x53;
inline constexpr std::uint8_t kShiftTab = 0x0F;  // with ch 0
inline constexpr std::uint8_t kAltEnter = 0x1C, kAltBackspace = 0x0E, kAltTab = 0xA5;  // with ch 0
inline constexpr std::uint8_t kKeypadCentre = 0x4C;  // keypad 5 without NumLock, with ch 0
inline constexpr std::uint8_t kOtherKey = 0xFE;    // not a BIOS code: a key with no PC code
inline constexpr std::uint8_t kMouseClick = 0xFF;  // not a BIOS code: our mouse event
}  // namespace scan

namespace keys {
constexpr Key Extended(std::uint8_t code) { return Key{0, code, 0, 0}; }
inline constexpr Key kEsc{0x1B, scan::kEsc, 0, 0};
inline constexpr Key kEnter{0x0D, scan::kEnter, 0, 0};
inline constexpr Key kTab{0x09, scan::kTab, 0, 0};
inline constexpr Key kBackspace{0x08, scan::kBackspace, 0, 0};
inline constexpr Key kUp = Extended(scan::kUp), kDown = Extended(scan::kDown),
                     kLeft = Extended(scan::kLeft), kRight = Extended(scan::kRight),
                     kHome = Extended(scan::kHome), kEnd = Extended(scan::kEnd),
                     kPgUp = Extended(scan::kPgUp), kPgDn = Extended(scan::kPgDn),
                     kIns = Extended(scan::kIns), kDel = Extended(scan::kDel),
                     kShiftTab = Extended(scan::kShiftTab);
// A key the terminal sent that a PC keyboard has no code for (F13, Shift+Enter in the
// forms that report modifiers, ...): any key to a program that waits for one, nothing to
// the menus and editors.
inline constexpr Key kOtherKey = Extended(scan::kOtherKey);
// F1 to F12.
constexpr Key Function(int n) {
  return Extended(static_cast<std::uint8_t>(n <= 10 ? scan::kF1 + n - 1 : scan::kF11 + n - 11));
}
// A printable character key; the scan code is not looked at for characters.
constexpr Key Character(char c) { return Key{static_cast<std::uint8_t>(c), 0, 0, 0}; }
constexpr Key MouseClick(int row, int column) {
  return Key{0, scan::kMouseClick, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}
}  // namespace keys

}  // namespace q19::textui
