// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the main menu and of the menus the commands open below it, and the
// explode step they share.
#pragma once

#include "textui/menu.h"

namespace q19::kestrel {

inline constexpr textui::MenuColours TopMenuColours{0x30, 0x34, 0x30, 0x1E, 0x34, 0x6F, 0x37, 0x08};
inline constexpr textui::MenuColours SubmenuColours{0x70, 0x2E, 0x70, 0x1E, 0x74, 0x6F, 0x78, 0x08};
inline constexpr textui::MenuColours MonochromeMenuColours{0x07, 0x07, 0x07, 0x70,
                                                           0x0F, 0x70, 0x00, 0x08};
inline constexpr unsigned MenuExplodeDelayMs = 10;

}  // namespace q19::kestrel
