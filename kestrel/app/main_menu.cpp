// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/main_menu.h"

#include <span>

#include "chipio/chip_types.h"
#include "kestrel/kit/chip_texts.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

// Builds the menu tree from constant tables: the top level in order, with a submenu hung under
// each entry that names a frame row. An item's key is what the main loop looks up in the dispatch
// table, so the two must agree, while keys 10, 50, 60 and 90 only open submenus. Chip types come
// from the shared chip texts instead of a table here.
struct Item {
  std::string_view text;
  std::uint32_t key;
  std::string_view help;
};

constexpr Item kReadItems[] = {
    {"1. All contents", 11, " Read total EPROM data into buffer"},
    {"2. Partial", 12, " Read arbitrary part of EPROM into buffer"},
};
constexpr Item kReadFileItems[] = {
    {"1. All bytes", 61, " Read all bytes, i.e. 0, 1, 2, ..."},
    {"2. Odd bytes only", 62, " Read odd bytes only, i.e. 1, 3, 5, ..."},
    {"3. Even bytes only", 63, " Read even bytes only, i.e. 0, 2, 4, ..."},
};
constexpr Item kFormatItems[] = {
    {"1. Binary", 91, " EPROM contents = file contents"},
    {"2. H e x", 92, " Intel's Hex Format"},
};

// A top-level item, and the row of its submenu's frame when it opens one.
struct TopItem {
  Item item;
  int submenuRow = 0;  // 0: none
};

constexpr TopItem kTopItems[] = {
    {{"1. Read EPROM", 10, " Read contents of EPROM into memory"}, 4},
    {{"2. Write data to EPROM", 20, " Programming EPROM"}},
    {{"3. Blank check", 30, " Check if EPROM is empty"}},
    {{"4. Edit data", 40, " View, edit and print data buffer"}},
    {{"5. Set EPROM type", 50, " Change chip type"}, 8},
    {{"6. Read data file", 60, " Read data from file to buffer"}, 9},
    {{"7. Write data to file", 70, " Write data buffer to disk file"}},
    {{"8. Compare with buffer", 80, " Compare EPROM contents with data buffer"}},
    {{"9. Disk file format", 90, " Select type of data file"}, 12},
    {{"A. Options", 100, " "}},
    {{"B. Set protection", 110, " Make 8751 EPROM unreadable"}},
    {{"C. Quit", 200, " Terminate program and return to DOS"}},
};

// All submenus share this column and differ only in their frame row.
constexpr int kSubmenuColumn = 13;

void AddItems(textui::Submenu& menu, std::span<const Item> items) {
  int pos = 1;
  // Items are placed on rows 1, 2, 3 and so on in table order, so moving an entry in a table moves
  // it on screen.
  for (const Item& item : items) menu.AddItem({item.text, pos++, 1, item.key, item.help});
}

void AddChipItems(textui::Submenu& menu) {
  for (std::uint8_t i = 0; i < ChipTypeCount; ++i) {
    const ChipTypeTexts& texts = ChipTextsAt(i);
    // Index 0 gets key 51 and index 8 gets 59, the codes the dispatch table maps back to the same
    // index.
    menu.AddItem({texts.menuEntry, i + 1, 1, 51u + i, texts.helpLine});
  }
}

}  // namespace

std::unique_ptr<textui::Menu> BuildMainMenu(KestrelContext& ctx) {
  const textui::MenuColours top = ctx.IsColour ? TopMenuColours : MonochromeMenuColours;
  const textui::MenuColours lower = ctx.IsColour ? SubmenuColours : MonochromeMenuColours;

  textui::SubmenuSpec topSpec;
  topSpec.column = 1;
  topSpec.row = 2;
  topSpec.header = " Main menu";
  topSpec.colours = top;
  topSpec.shadow = true;
  // The top level follows the saved options, so the settings must be read before the menu is
  // built. Submenus below always explode and make no sound.
  topSpec.explode = ctx.settings.Option(Explode);
  topSpec.sound = ctx.settings.Option(Sound);
  topSpec.explodeDelayMs = MenuExplodeDelayMs;
  auto menu = std::make_unique<textui::Menu>(ctx.console, topSpec);
  menu->SetHelpRow(1);

  textui::SubmenuSpec lowerSpec;
  lowerSpec.column = kSubmenuColumn;
  lowerSpec.colours = lower;
  lowerSpec.shadow = true;
  lowerSpec.explode = true;
  lowerSpec.sound = false;
  lowerSpec.explodeDelayMs = MenuExplodeDelayMs;

  int pos = 1;
  for (const TopItem& entry : kTopItems) {
    menu->Top().AddItem({entry.item.text, pos++, 1, entry.item.key, entry.item.help});
    if (entry.submenuRow == 0) continue;
    lowerSpec.row = entry.submenuRow;
    // No parent is named in the call, so it has to come right after its own entry has been added.
    textui::Submenu& sub = menu->Top().AddSubmenu(lowerSpec);
    switch (entry.item.key) {
      case 10: AddItems(sub, kReadItems); break;
      case 50: AddChipItems(sub); break;
      case 60: AddItems(sub, kReadFileItems); break;
      // Key 90 is the one left over. A new submenu needs its own case, or it would show the file
      // formats.
      default: AddItems(sub, kFormatItems); break;
    }
  }
  return menu;
}

}  // namespace q19::kestrel
