// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel's code names the engine's types and operations (chipio, datafile) as its own.
#pragma once

namespace q19::chipio {}
namespace q19::datafile {}

namespace q19::kestrel {
using namespace q19::chipio;
using namespace q19::datafile;
}  // namespace q19::kestrel

