// SPDX-License-Identifier: GPL-3.0-or-later
// The two small menus of programming: the programming voltage and the options.
#pragma once

#include "kestrel/kit/context.h"
#include "textui/menu.h"

namespace q19::kestrel {

// The colours of the menus that hang below the main menu's top level, for both displays.
textui::MenuColours ChipMenuColours(bool colourDisplay);

// The warning box and the Vpp menu before every programming run: sets ctx.VppIndex and
// gives true when a voltage is chosen with Enter; false otherwise (VppIndex then stays).
bool SelectVpp(KestrelContext& ctx);

}  // namespace q19::kestrel
