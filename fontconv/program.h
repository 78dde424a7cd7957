// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's run over its arguments.
#pragma once

#include <span>
#include <string>

#include "fontconv/build.h"
#include "fontconv/console.h"
#include "fontconv/keys.h"

namespace q19::fontconv {

// Runs the converter on the arguments after the program name; returns the exit status:
// 1 for the usage box and a faulty switch block, 0 after a completed run.
int RunConverter(const Build& build, std::span<const std::string> args, Console& console,
                 KeySource& keys);

}  // namespace q19::fontconv
