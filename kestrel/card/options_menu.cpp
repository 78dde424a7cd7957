// SPDX-License-Identifier: GPL-3.0-or-later
// Code 100: the four options, each with an On and an Off entry below it.
#include <string>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_menus.h"
#include "kestrel/kit/menu_colours.h"
#include "kestrel/kit/settings.h"
#include "textui/key.h"

namespace q19::kestrel {
namespace {

// Builds a two-level menu from the current settings and returns the key of the chosen entry. It
// changes no setting itself: the caller has to act on the key. A result of 0 means no choice and
// lies below every On and Off key; for index 2, Sound, those are 104 and 105.
constexpr std::uint32_t OptionKeyBase = 100;  // 100 + 2i: On, 101 + 2i: Off

// The labels, each 20 characters, in the order of the option bytes.
constexpr std::string_view OptionLabels[OptionCount] = {
    "Write with Vcc=6v   ",
    "Quick mode          ",
    "Sound               ",
    "Explode             ",
};

std::string OptionEntry(const Settings& settings, std::size_t index) {
  std::string entry = std::to_string(index + 1) + ". ";
  entry.append(OptionLabels[index]);
  // "On " is padded to the width of "Off", so every entry is 26 characters long.
  entry.append(settings.Option(static_cast<OptionIndex>(index)) ? "On " : "Off");
  return entry;
}

}  // namespace

std::uint32_t RunOptionsMenu(KestrelContext& ctx) {
  const textui::MenuColours colours = ChipMenuColours(ctx.IsColour);
  textui::SubmenuSpec top;
  top.column = 15;
  top.row = 13;
  top.colours = colours;
  // The top menu follows the user's own explode and sound settings, while the submenus below
  // always explode and stay silent.
  top.explode = ctx.settings.Option(Explode);
  top.sound = ctx.settings.Option(Sound);
  top.explodeDelayMs = MenuExplodeDelayMs;

  textui::SubmenuSpec below;
  below.column = 43;
  below.row = 14;
  below.colours = colours;
  below.explode = true;
  below.sound = false;
  below.explodeDelayMs = MenuExplodeDelayMs;

  textui::Menu menu(ctx.console, top);
  for (std::size_t i = 0; i < OptionCount; ++i) {
    const std::string entry = OptionEntry(ctx.settings, i);
    const auto key = static_cast<std::uint32_t>(i);
    menu.Top().AddItem({entry, static_cast<int>(i) + 1, 1, key, " "});
    menu.Top()
        .AddSubmenu(below)
        .AddItem({"1. On", 1, 1, OptionKeyBase + 2 * key, ""})
        .AddItem({"2. Off", 2, 1, OptionKeyBase + 2 * key + 1, ""});
  }
  const textui::MenuChoice choice = menu.Choose();
  // A menu that failed or was left by a key other than Enter must not look like a choice.
  if (choice.failed || !(choice.endKey == textui::keys::kEnter)) return 0;
  return choice.key;
}

}  // namespace q19::kestrel
