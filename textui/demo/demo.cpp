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

constexpr std::uint32_t kWindows = 10, kEditor = 20, kProgress = 30, kList = 40, kExplodeOn = 51,
                        kExplodeOff = 52, kSoundOn = 61, kSoundOff = 62, kQuit = 200;

constexpr MenuColours kTopColours{0x30, 0x34, 0x30, 0x1E, 0x34, 0x6F, 0x37, 0x08};
constexpr MenuColours kLowerColours{0x70, 0x2E, 0x70, 0x1E, 0x74, 0x6F, 0x78, 0x08};
constexpr MenuColours kMonoColours{0x07, 0x07, 0x07, 0x70, 0x0F, 0x70, 0x00, 0x08};

struct Palette {
  std::uint8_t desktop, status, body, frame, header, value;
};

Palette paletteFor(const Console& console) {
  if (console.isColour()) return {0x13, 0x71, 0x70, 0x7F, 0x74, 0x74};
  return {0x07, 0x70, 0x70, 0x7F, 0x70, 0x70};
}

void drawDesktop(Console& console, const Palette& p) {
  Screen& s = console.screen();
  s.fill(1, 1, kRows * kColumns, console.isColour() ? 0xB1 : ' ', p.desktop);
  s.fill(25, 1, kColumns, ' ', p.status);
  s.write(25, 2, "textui demo  │  digits or arrows and Enter choose, Esc goes back"_cp, p.status);
  s.setCursorVisible(false);
}

// Waits for a key under a note at the bottom right; false when the note cannot be shown.
bool waitKey(Console& console, std::string_view text) {
  Window* note = console.windows().open({.outer = {50, 21, 78, 23}, .colours = {0x70, 0x7F, 0x70}});
  if (note == nullptr) return false;
  note->writeCentred(1, text, 0x70);
  console.keyboard().readKey();
  console.windows().close(*note);
  return true;
}

bool showWindows(Console& console, const Palette& p) {
  WindowStack& stack = console.windows();
  WindowGuard one(stack, stack.open({.outer = {8, 4, 48, 12}, .colours = {p.body, p.frame, p.header}, .header = " First "}));
  if (!one) return false;
  one.get()->writeCentred(2, "The first window"_cp, p.body);
  WindowGuard two(stack, stack.open({.outer = {30, 8, 70, 16}, .colours = {0x1E, 0x1F, 0x1B}, .header = " Second "}));
  if (!two) return false;
  two.get()->writeCentred(2, "lies over the first"_cp, 0x1E);
  WindowGuard three(stack, stack.open({.outer = {18, 12, 58, 19}, .colours = {0x4E, 0x4F, 0x4F},
                                       .header = " Третье окно "_cp, .frame = kDoubleFrame}));
  if (!three) return false;
  three.get()->writeCentred(2, "and closes first: Ок"_cp, 0x4E);
  if (!waitKey(console, "Press any key"_cp)) return false;
  for (int i = 0; i < 4 && !console.terminationRequested(); ++i) {
    stack.move(*three.get(), 3, -1);
    console.clock().Delay(30);
  }
  return waitKey(console, "Press any key"_cp);
}

bool editText(Console& console, const Palette& p, std::string& text) {
  WindowGuard w(console.windows(), console.windows().open({.outer = {14, 8, 66, 12}, .colours = {p.body, p.frame, p.header},
                                                           .header = " Line editor "}));
  if (!w) return false;
  const LineEditResult r = editLine(console, {.row = 10, .column = 16, .prompt = "Your text: ", .promptAttr = p.body,
                                              .width = 36, .textAttr = p.value, .controlAttr = p.value},
                                    text);
  w.get()->clear();
  if (r.escaped) {
    w.get()->writeCentred(2, "Left with Esc: nothing changed"_cp, p.body);
  } else {
    text = r.text;
    w.get()->writeCentred(1, "You typed:"_cp, p.body);
    w.get()->writeCentred(2, text, p.value);
  }
  return waitKey(console, "Press any key"_cp);
}

bool runProgress(Console& console) {
  WindowGuard w(console.windows(), console.windows().open({.outer = {1, 14, 80, 16}, .colours = {0x71, 0x70, 0x70},
                                                           .header = " Indicator of reading "}));
  if (!w) return false;
  console.screen().setCursorVisible(false);
  w.get()->fill(1, 2, 76, 0xB1, 0x70);
  const int total = 131072;
  for (int count = 100; count <= total; count += 100) {
    if (console.keyboard().keyPressed()) {
      console.keyboard().readKey();
      break;
    }
    const int cells = static_cast<int>((static_cast<long long>(count) * 76 * 2 + total) / (2LL * total));
    w.get()->fill(1, 2, cells, 0xB2, console.isColour() ? 0x79 : 0x7F);
    if (count % 1000 == 0) console.clock().Delay(2);
  }
  return waitKey(console, "Done: press any key"_cp);
}

bool runList(Console& console) {
  WindowGuard w(console.windows(), console.windows().open({.outer = {1, 1, 19, 22}, .colours = {0x07, 0x2F, 0x2F},
                                                           .header = " Address  Buf EPR"}));
  if (!w) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned a = 0x100; a < 0x100 + 32 * 7; a += 7) {
    std::string line = " 0000";
    for (int shift = 12; shift >= 0; shift -= 4) line.push_back(kHex[(a >> shift) & 0xF]);
    line += ": ";
    Window& list = *w.get();
    list.print(line);
    list.write(list.lineRow(), list.lineColumn(), std::string{kHex[(a >> 4) & 0xF], kHex[a & 0xF]}, 0x02);
    list.write(list.lineRow(), list.lineColumn() + 3, "FF", 0x04);
    list.newLine();
    console.clock().Delay(20);
    if (console.keyboard().keyPressed()) break;
  }
  return waitKey(console, "Press any key"_cp);
}

void buildMenu(Menu& menu, bool colour) {
  const MenuColours lower = colour ? kLowerColours : kMonoColours;
  Submenu& top = menu.top();
  top.addItem({"1. Windows", 1, 1, kWindows, " Three windows stacked, moved and closed in reverse"});
  top.addItem({"2. Line editor", 2, 1, kEditor, " Type a text in a field"});
  top.addItem({"3. Progress bar", 3, 1, kProgress, " A 76-cell bar redrawn 1310 times; any key stops it"});
  top.addItem({"4. Scrolling list", 4, 1, kList, " Line output that scrolls inside its window"});
  top.addItem({"5. Explode", 5, 1, 50, " Windows grow from their centre"});
  Submenu& explode = top.addSubmenu({.column = 13, .row = 7, .colours = lower, .explode = true, .explodeDelayMs = 10});
  explode.addItem({"1. On", 1, 1, kExplodeOn, " Explode on"});
  explode.addItem({"2. Off", 2, 1, kExplodeOff, " Explode off"});
  top.addItem({"6. Sound", 6, 1, 60, " A rising tone while windows explode"});
  Submenu& sound = top.addSubmenu({.column = 13, .row = 8, .colours = lower, .explode = true, .explodeDelayMs = 10});
  sound.addItem({"1. On", 1, 1, kSoundOn, " Sound on"});
  sound.addItem({"2. Off", 2, 1, kSoundOff, " Sound off"});
  top.addItem({"Q. Quit", 7, 1, kQuit, " Leave the demo"});
}

}  // namespace

int runDemo(Console& console) {
  const Palette p = paletteFor(console);
  drawDesktop(console, p);
  Menu menu(console, {.column = 1, .row = 2, .header = " Demo menu", .colours = console.isColour() ? kTopColours : kMonoColours});
  buildMenu(menu, console.isColour());
  std::string text{"Привет, 80 x 25"_cp};
  int status = 0;
  while (!console.terminationRequested()) {
    const MenuChoice choice = menu.choose();
    if (choice.failed) {
      status = 1;
      break;
    }
    if (console.terminationRequested() || choice.endKey == keys::kEsc || choice.key == kQuit) break;
    bool shown = true;
    switch (choice.key) {
      case kWindows: shown = showWindows(console, p); break;
      case kEditor: shown = editText(console, p, text); break;
      case kProgress: shown = runProgress(console); break;
      case kList: shown = runList(console); break;
      case kExplodeOn: case kExplodeOff: console.windows().setExplode(choice.key == kExplodeOn); break;
      case kSoundOn: case kSoundOff: console.windows().setSound(choice.key == kSoundOn); break;
      default: break;
    }
    if (!shown) {
      status = 1;
      break;
    }
    menu.resetToTop();
  }
  menu.erase();
  console.windows().closeAll();
  Window* bye = console.windows().open({.outer = {25, 9, 55, 13}, .colours = {0x1F, 0x17, 0x1E}});
  if (bye != nullptr) bye->writeCentred(2, "Goodbye from textui"_cp, 0x1E);
  console.screen().setCursor(25, 1);
  console.screen().setCursorVisible(true);
  return status;
}

}  // namespace q19::textui::demo
