// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu tree: one top-level submenu and four below it. The low byte of a chosen
// item's key is the command code.
#pragma once

#include <memory>

#include "kestrel/kit/menu_colours.h"
#include "textui/menu.h"

namespace q19::kestrel {

struct KestrelContext;

// Builds the tree with the colours of the display and the Explode and Sound options as
// they stand now.
std::unique_ptr<textui::Menu> BuildMainMenu(KestrelContext& ctx);

}  // namespace q19::kestrel
