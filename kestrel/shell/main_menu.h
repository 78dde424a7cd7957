// The main menu tree: one top-level submenu and four below it. The low byte of a chosen
// item's key is the command code.
#pragma once

#include <memory>

#include "textui/menu.h"

namespace q19::kestrel {

struct KestrelContext;

inline constexpr textui::MenuColours TopMenuColours{0x30, 0x34, 0x30, 0x1E, 0x34, 0x6F, 0x37, 0x08};
inline constexpr textui::MenuColours SubmenuColours{0x70, 0x2E, 0x70, 0x1E, 0x74, 0x6F, 0x78, 0x08};
inline constexpr textui::MenuColours MonochromeMenuColours{0x07, 0x07, 0x07, 0x70,
                                                           0x0F, 0x70, 0x00, 0x08};
inline constexpr unsigned MenuExplodeDelayMs = 10;

// Builds the tree with the colours of the display and the Explode and Sound options as
// they stand now.
std::unique_ptr<textui::Menu> BuildMainMenu(KestrelContext& ctx);

}  // namespace q19::kestrel
