// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel from start-up to exit: the screen, the buffer, the settings, the menu, the card
// probe, the main loop, and the settings written back with the about box left on screen.
#pragma once

#include <filesystem>

#include "textui/menu.h"

namespace q19::kestrel {

struct KestrelContext;

inline constexpr const char* SettingsFileName = "KESTREL.CFG";

// Runs the whole program on `ctx` (whose console and bus are set up); returns the exit
// status. A message for standard output is left in ctx.end.message, to be written once the
// terminal is restored. Every way out leaves the card idle once it has been found.
int RunKestrel(KestrelContext& ctx, const std::filesystem::path& settingsPath);

// The main loop alone, on a started context: until "C. Quit" or an early end.
void RunMainLoop(KestrelContext& ctx, textui::Menu& menu);

}  // namespace q19::kestrel
