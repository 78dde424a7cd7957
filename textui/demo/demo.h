// SPDX-License-Identifier: GPL-3.0-or-later
// A small full-screen program that shows the kit at work: a menu tree, stacked windows,
// the line editor, a progress bar and a scrolling list.
#pragma once

#include "textui/console.h"

namespace q19::textui::demo {

// Runs until the user quits (Q, or Esc at the top level) or the console is asked to end.
// Returns the exit status: 0, or 1 when a window could not be shown.
int RunDemo(Console& console);

}  // namespace q19::textui::demo
