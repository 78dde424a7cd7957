// SPDX-License-Identifier: GPL-3.0-or-later
// The programming voltage, asked before every write and every protection.
#include <string>

#include "chipio/chip_types.h"
#include "kestrel/card/chip_menus.h"
#include "kestrel/kit/engine.h"
#include "kestrel/kit/menu_colours.h"
#include "kestrel/kit/shell_window.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect WarningFrame{53, 2, 80, 4};

// "1. 12.5v", "2. 21v", "3. 25v".
std::string VppMenuEntry(std::uint8_t index) {
  return std::to_string(index + 1) + ". " + std::string(VppTable[index].label) + "v";
}

}  // namespace

// The colours of the main menu's lower submenus.
textui::MenuColours ChipMenuColours(bool colourDisplay) {
  return colourDisplay ? SubmenuColours : MonochromeMenuColours;
}

// The menu is built anew each time, its highlight on the first voltage whatever was chosen
// before; it explodes and stays silent whatever the options say.
bool SelectVpp(KestrelContext& ctx) {
  const ShellColours& shell = ctx.colours;
  ShellWindow warning = OpenWindow(
      ctx, FramedWindow(WarningFrame, shell.warningBody, shell.warningFrame, shell.warningFrame,
                        " Warning "));
  if (!warning) return false;
  ctx.Screen().SetCursorVisible(false);
  warning->Write(1, 3, "Attention! Be careful!", shell.warningBody);

  textui::SubmenuSpec spec;
  spec.column = 64;
  spec.row = 5;
  spec.header = "Vpp";
  spec.colours = ChipMenuColours(ctx.IsColour);
  spec.explode = true;
  spec.sound = false;
  spec.explodeDelayMs = MenuExplodeDelayMs;
  textui::MenuChoice choice;
  {
    textui::Menu menu(ctx.console, spec);
    for (std::uint8_t index = 0; index < VppCount; ++index) {
      const std::string entry = VppMenuEntry(index);
      menu.Top().AddItem({entry, index + 1, 1, index, " Select Vpp"});
    }
    choice = menu.Choose();
  }
  if (choice.failed || choice.endKey != textui::keys::kEnter || choice.key >= VppCount) return false;
  SetVppIndex(ctx, static_cast<std::uint8_t>(choice.key));
  return true;
}

}  // namespace q19::kestrel
