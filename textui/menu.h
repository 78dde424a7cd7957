// SPDX-License-Identifier: GPL-3.0-or-later
// Pull-down menu trees: vertical submenus of items, each with a hot key, a 32-bit key and
// a help text shown on the help row while it is highlighted.
//
// Keys inside a menu:
//   - Up, Down (wrapping), Home, End, PgUp, PgDn move the highlight over enabled items;
//   - Enter on an item opens its submenu, or chooses it; the hot key of an item (its
//     character at the select position, letters in either case) does the same, so in a
//     tree the hot keys 5 then 8 reach the eighth item of the fifth item's submenu;
//   - Right opens the highlighted item's submenu; Left and Esc close the open submenu;
//     Esc at the top level ends the choice;
//   - a mouse click on an item of an open submenu highlights it and acts as Enter.
// A disabled item is drawn in its own colour, is skipped by the highlight and cannot be
// chosen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textui/console.h"
#include "textui/key.h"
#include "textui/window.h"

namespace q19::textui {

// The eight colour slots of a menu, in this order.
enum MenuSlot : std::size_t {
  kMenuFrame = 0,     // the frame
  kMenuHeader = 1,    // the header text in the top frame line
  kMenuItem = 2,      // an item's text (and the submenu's body)
  kMenuSelected = 3,  // the highlighted item, its whole line
  kMenuHotKey = 4,    // the hot-key character of an item that is not highlighted
  kMenuHelp = 5,      // the help row
  kMenuDisabled = 6,  // a disabled item
  kMenuShadow = 7,    // the shadow
};
using MenuColours = std::array<std::uint8_t, 8>;

struct MenuItemSpec {
  std::string_view text;   // CP866
  int displayPos = 0;      // the item's line in its submenu, from 1; 0: after the last
  int selectPos = 1;       // the hot-key character in `text`, from 1; 0: none
  std::uint32_t key = 0;   // what `Choose` gives when the item is chosen
  std::string_view help;   // the help row's text while highlighted
};

struct SubmenuSpec {
  int column = 1;  // top-left corner of the frame
  int row = 1;
  std::string_view header{};  // centred in the top frame line; empty: none
  FrameSet frame = kDoubleFrame;
  MenuColours colours{0x70, 0x70, 0x70, 0x1E, 0x74, 0x70, 0x78, 0x08};
  bool shadow = true;  // drawn in the shadow slot's colour
  bool explode = false;
  bool sound = false;
  unsigned explodeDelayMs = 15;
};

struct MenuChoice {
  // The chosen item's key; when the choice ended another way (Esc at the top level),
  // the key of the item highlighted at the top level.
  std::uint32_t key = 0;
  Key endKey{};        // Enter for a chosen item (by Enter, hot key or mouse), else Esc
  bool failed = false;  // the top level could not be shown (does not fit the screen)
};

class Menu;

class Submenu {
 public:
  // Appends an item; returns this submenu for chaining.
  Submenu& AddItem(const MenuItemSpec& item);
  // Hangs a new submenu under the item added last, and returns it.
  Submenu& AddSubmenu(const SubmenuSpec& spec);
  void SetExplode(bool on) { spec_.explode = on; }
  void SetSound(bool on) { spec_.sound = on; }
  void SetShadow(bool on) { spec_.shadow = on; }
  void SetExplodeDelay(unsigned ms) { spec_.explodeDelayMs = ms; }
  // Highlights the item with `key`; false when this submenu has none.
  bool SetHighlight(std::uint32_t key);
  std::uint32_t HighlightedKey() const;
  const SubmenuSpec& Spec() const { return spec_; }

 private:
  friend class Menu;
  struct Item {
    std::string text;
    int displayPos;
    int selectPos;
    std::uint32_t key;
    std::string help;
    bool enabled = true;
    std::unique_ptr<Submenu> child;
  };
  explicit Submenu(const SubmenuSpec& spec);

  Rect Outer() const;
  int ItemRow(const Item& item) const;

  SubmenuSpec spec_;
  std::string header_;  // owned copy of spec_.header
  std::vector<Item> items_;
  std::size_t highlight_ = 0;
  std::uint32_t windowId_ = 0;  // 0 while not shown
};

class Menu {
 public:
  Menu(Console& console, const SubmenuSpec& top);
  ~Menu();  // erases the menu from the screen
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  Submenu& Top() { return *top_; }

  // The help row (1 by default; 0: no help row).
  void SetHelpRow(int row) { helpRow_ = row; }

  // Shows the menu as it was left (top level first time) and lets the user choose.
  // The submenus stay open afterwards; `ResetToTop` closes them.
  MenuChoice Choose();
  // Closes every open submenu below the top level.
  void ResetToTop();
  // Draws every open submenu and the help row again.
  void Redraw();
  // Takes the whole menu off the screen, giving back the help row and what the
  // submenus covered; the next `Choose` shows the top level again.
  void Erase();
  bool Shown() const { return !open_.empty(); }

  // Enables or disables every item with `key`; false when no item has it. The screen
  // follows at the next `Redraw` or `Choose`.
  bool SetEnabled(std::uint32_t key, bool enabled);
  bool IsEnabled(std::uint32_t key) const;
  // Changes an item's text; false when no item has `key`.
  bool SetItemText(std::uint32_t key, std::string_view text);

 private:
  using Item = Submenu::Item;
  bool OpenSubmenu(Submenu& sub);
  void CloseTopSubmenu();
  void DrawSubmenu(Submenu& sub);
  void DrawItem(Submenu& sub, std::size_t index);
  void DrawHelp();
  void MoveHighlight(Submenu& sub, int direction, bool fromEnd);
  // Acts on an item as Enter does: true and fills `choice` when it was chosen.
  bool Activate(Submenu& sub, std::size_t index, MenuChoice& choice);
  bool HandleClick(const Key& key, MenuChoice& choice);
  bool HandleHotKey(Submenu& sub, std::uint8_t ch, MenuChoice& choice);
  Item* FindItem(std::uint32_t key);
  // Calls `visit` on every item of the tree until it returns true; true when it did.
  template <typename Visit>
  bool VisitItems(Visit visit);

  Console& console_;
  std::unique_ptr<Submenu> top_;
  std::vector<Submenu*> open_;  // the open path, top level first
  int helpRow_ = 1;
  std::vector<Cell> helpUnder_;  // the help row as it was before the menu showed
};

}  // namespace q19::textui
