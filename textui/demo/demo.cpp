// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/demo/demo.h"

#include <string>

#include "charset/cp866.h"
#include "textui/line_editor.h"
#include "textui/menu.h"
#include "textui/text.h"

namespace q19::textui::demo {

namespace {

using charset::operator""_cp;

// Runs a menu whose choices each show one part of the text interface. RunDemo draws the desktop,
// builds the menu and loops: the key of the chosen item selects a screen function or switches a
// setting of the window stack, and the menu then returns to its top. A screen function returns
// false when a window cannot be opened, which ends the loop with status 1. The constants here are
// the keys that tie BuildMenu's items to that switch.
constexpr std::uint32_t kWindows = 10, kEditor = 20, kProgress = 30, kList = 40, kExplodeOn = 51,
                        kExplodeOff = 52, kSoundOn = 61, kSoundOff = 62, kQuit = 200;

// These tables are filled by position, so a change in the order of MenuColours must be made in all
// three. The monochrome one serves the top menu and the submenus alike.
constexpr MenuColours kTopColours{0x30, 0x34, 0x30, 0x1E, 0x34, 0x6F, 0x37, 0x08};
constexpr MenuColours kLowerColours{0x70, 0x2E, 0x70, 0x1E, 0x74, 0x6F, 0x78, 0x08};
constexpr MenuColours kMonoColours{0x07, 0x07, 0x07, 0x70, 0x0F, 0x70, 0x00, 0x08};

struct Palette {
  std::uint8_t desktop, status, body, frame, header, value;
};

Palette PaletteFor(const Console& console) {
  if (console.IsColour()) return {0x13, 0x71, 0x70, 0x7F, 0x74, 0x74};
  return {0x07, 0x70, 0x70, 0x7F, 0x70, 0x70};
}

void DrawDesktop(Console& console, const Palette& p) {
  Screen& s = console.Screen();
  // One count covers the whole screen, running on from row to row. It also paints row 25, so the
  // status line has to be filled after it.
  s.Fill(1, 1, kRows * kColumns, console.IsColour() ? 0xB1 : ' ', p.desktop);
  s.Fill(25, 1, kColumns, ' ', p.status);
  s.Write(25, 2, "textui demo  │  digits or arrows and Enter choose, Esc goes back"_cp, p.status);
  s.SetCursorVisible(false);
}

// Waits for a key under a note at the bottom right; false when the note cannot be shown.
bool WaitKey(Console& console, std::string_view text) {
  Window* note = console.Windows().Open({.outer = {50, 21, 78, 23}, .colours = {0x70, 0x7F, 0x70}});
  if (note == nullptr) return false;
  note->WriteCentred(1, text, 0x70);
  // Which key it was does not matter. Once the console must end, this returns Esc at once, so the
  // note cannot hold up the exit.
  console.Keyboard().ReadKey();
  console.Windows().Close(*note);
  return true;
}

bool ShowWindows(Console& console, const Palette& p) {
  WindowStack& stack = console.Windows();
  WindowGuard one(stack, stack.Open({.outer = {8, 4, 48, 12}, .colours = {p.body, p.frame, p.header}, .header = " First "}));
  if (!one) return false;
  one.Get()->WriteCentred(2, "The first window"_cp, p.body);
  WindowGuard two(stack, stack.Open({.outer = {30, 8, 70, 16}, .colours = {0x1E, 0x1F, 0x1B}, .header = " Second "}));
  if (!two) return false;
  two.Get()->WriteCentred(2, "lies over the first"_cp, 0x1E);
  WindowGuard three(stack, stack.Open({.outer = {18, 12, 58, 19}, .colours = {0x4E, 0x4F, 0x4F},
                                       .header = " Третье окно "_cp, .frame = kDoubleFrame}));
  if (!three) return false;
  three.Get()->WriteCentred(2, "and closes first: Ок"_cp, 0x4E);
  if (!WaitKey(console, "Press any key"_cp)) return false;
  // Four steps of three columns right and one row up take the window from columns 18-58, rows
  // 12-19 to columns 30-70, rows 8-15, over the second window.
  for (int i = 0; i < 4 && !console.TerminationRequested(); ++i) {
    stack.Move(*three.Get(), 3, -1);
    console.Clock().Delay(30);
  }
  return WaitKey(console, "Press any key"_cp);
}

bool EditText(Console& console, const Palette& p, std::string& text) {
  WindowGuard w(console.Windows(), console.Windows().Open({.outer = {14, 8, 66, 12}, .colours = {p.body, p.frame, p.header},
                                                           .header = " Line editor "}));
  if (!w) return false;
  // Row and column are screen positions, not window ones: the 11-character prompt starts at column
  // 16, so the 36-cell field covers columns 27 to 62, inside the frame at 66. The caller's text
  // changes only when the edit is not left with Esc.
  const LineEditResult r = EditLine(console, {.row = 10, .column = 16, .prompt = "Your text: ", .promptAttr = p.body,
                                              .width = 36, .textAttr = p.value, .controlAttr = p.value},
                                    text);
  w.Get()->Clear();
  if (r.escaped) {
    w.Get()->WriteCentred(2, "Left with Esc: nothing changed"_cp, p.body);
  } else {
    text = r.text;
    w.Get()->WriteCentred(1, "You typed:"_cp, p.body);
    w.Get()->WriteCentred(2, text, p.value);
  }
  return WaitKey(console, "Press any key"_cp);
}

bool RunProgress(Console& console) {
  WindowGuard w(console.Windows(), console.Windows().Open({.outer = {1, 14, 80, 16}, .colours = {0x71, 0x70, 0x70},
                                                           .header = " Indicator of reading "}));
  if (!w) return false;
  console.Screen().SetCursorVisible(false);
  w.Get()->Fill(1, 2, 76, 0xB1, 0x70);
  const int total = 131072;
  for (int count = 100; count <= total; count += 100) {
    // The key is read here as well, or it would still be waiting and would answer the closing note
    // at once. Termination also ends the loop this way, since every other poll then reports a key.
    if (console.Keyboard().KeyPressed()) {
      console.Keyboard().ReadKey();
      break;
    }
    // Rounds count * 76 / total to the nearest cell by adding half of total before dividing. The
    // first cell appears at 900, and the last count, 131000, gives 76.46 after the half is added,
    // so the bar still ends full at 76.
    const int cells = static_cast<int>((static_cast<long long>(count) * 76 * 2 + total) / (2LL * total));
    w.Get()->Fill(1, 2, cells, 0xB2, console.IsColour() ? 0x79 : 0x7F);
    if (count % 1000 == 0) console.Clock().Delay(2);
  }
  return WaitKey(console, "Done: press any key"_cp);
}

bool RunList(Console& console) {
  WindowGuard w(console.Windows(), console.Windows().Open({.outer = {1, 1, 19, 22}, .colours = {0x07, 0x2F, 0x2F},
                                                           .header = " Address  Buf EPR"}));
  if (!w) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  // 32 addresses, 0x100 to 0x1D9 in steps of 7: more lines than the window's 22 rows, so the list
  // has to scroll.
  for (unsigned a = 0x100; a < 0x100 + 32 * 7; a += 7) {
    std::string line = " 0000";
    for (int shift = 12; shift >= 0; shift -= 4) line.push_back(kHex[(a >> shift) & 0xF]);
    line += ": ";
    Window& list = *w.Get();
    list.Print(line);
    // The first value is the low byte of the address, so 0x107 shows 07. The FF goes three columns
    // on, past the two digits and a space.
    list.Write(list.LineRow(), list.LineColumn(), std::string{kHex[(a >> 4) & 0xF], kHex[a & 0xF]}, 0x02);
    list.Write(list.LineRow(), list.LineColumn() + 3, "FF", 0x04);
    list.NewLine();
    console.Clock().Delay(20);
    if (console.Keyboard().KeyPressed()) break;
  }
  return WaitKey(console, "Press any key"_cp);
}

void BuildMenu(Menu& menu, bool colour) {
  const MenuColours lower = colour ? kLowerColours : kMonoColours;
  Submenu& top = menu.Top();
  top.AddItem({"1. Windows", 1, 1, kWindows, " Three windows stacked, moved and closed in reverse"});
  top.AddItem({"2. Line editor", 2, 1, kEditor, " Type a text in a field"});
  top.AddItem({"3. Progress bar", 3, 1, kProgress, " A 76-cell bar redrawn 1310 times; any key stops it"});
  top.AddItem({"4. Scrolling list", 4, 1, kList, " Line output that scrolls inside its window"});
  top.AddItem({"5. Explode", 5, 1, 50, " Windows grow from their centre"});
  // AddSubmenu names no item, so keep each call right after the item it belongs to. Its row is the
  // menu's row 2 plus the item's row: 7 for item 5, 8 for item 6.
  Submenu& explode = top.AddSubmenu({.column = 13, .row = 7, .colours = lower, .explode = true, .explodeDelayMs = 10});
  explode.AddItem({"1. On", 1, 1, kExplodeOn, " Explode on"});
  explode.AddItem({"2. Off", 2, 1, kExplodeOff, " Explode off"});
  top.AddItem({"6. Sound", 6, 1, 60, " A rising tone while windows explode"});
  Submenu& sound = top.AddSubmenu({.column = 13, .row = 8, .colours = lower, .explode = true, .explodeDelayMs = 10});
  sound.AddItem({"1. On", 1, 1, kSoundOn, " Sound on"});
  sound.AddItem({"2. Off", 2, 1, kSoundOff, " Sound off"});
  top.AddItem({"Q. Quit", 7, 1, kQuit, " Leave the demo"});
}

}  // namespace

int RunDemo(Console& console) {
  const Palette p = PaletteFor(console);
  DrawDesktop(console, p);
  Menu menu(console, {.column = 1, .row = 2, .header = " Demo menu", .colours = console.IsColour() ? kTopColours : kMonoColours});
  BuildMenu(menu, console.IsColour());
  std::string text{"Привет, 80 x 25"_cp};
  int status = 0;
  while (!console.TerminationRequested()) {
    const MenuChoice choice = menu.Choose();
    if (choice.failed) {
      status = 1;
      break;
    }
    // Termination is checked again because the request may have come while Choose was waiting,
    // after the check at the top of the loop.
    if (console.TerminationRequested() || choice.endKey == keys::kEsc || choice.key == kQuit) break;
    bool shown = true;
    switch (choice.key) {
      case kWindows: shown = ShowWindows(console, p); break;
      case kEditor: shown = EditText(console, p, text); break;
      case kProgress: shown = RunProgress(console); break;
      case kList: shown = RunList(console); break;
      case kExplodeOn: case kExplodeOff: console.Windows().SetExplode(choice.key == kExplodeOn); break;
      case kSoundOn: case kSoundOff: console.Windows().SetSound(choice.key == kSoundOn); break;
      default: break;
    }
    if (!shown) {
      status = 1;
      break;
    }
    menu.ResetToTop();
  }
  menu.Erase();
  console.Windows().CloseAll();
  // Each way out of the loop ends here, failures included. This window is left open as the last
  // thing on the screen, and failing to open it does not change the status.
  Window* bye = console.Windows().Open({.outer = {25, 9, 55, 13}, .colours = {0x1F, 0x17, 0x1E}});
  if (bye != nullptr) bye->WriteCentred(2, "Goodbye from textui"_cp, 0x1E);
  console.Screen().SetCursor(25, 1);
  console.Screen().SetCursorVisible(true);
  return status;
}

}  // namespace q19::textui::demo
