// SPDX-License-Identifier: GPL-3.0-or-later
// Row 25: chip, programming voltage, file format, data file name and buffer size.
#pragma once

namespace q19::kestrel {

struct KestrelContext;

// Redraws row 25 from the settings and VppIndex.
void ShowStatusLine(KestrelContext& ctx);

}  // namespace q19::kestrel
