// SPDX-License-Identifier: GPL-3.0-or-later
// The error box texts of the Intel HEX reader's outcomes.
#pragma once

#include <string_view>

#include "datafile/intel_hex_reader.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {

// Empty for Loaded.
std::string_view HexLoadMessage(HexLoadOutcome outcome);

}  // namespace q19::kestrel
