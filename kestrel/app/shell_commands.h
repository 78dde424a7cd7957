// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the shell runs itself: the chip type, the file format and the setting of an
// option.
#pragma once

namespace q19::kestrel {

struct KestrelContext;

void SetChipType(KestrelContext& ctx);          // codes 51 to 59
void SetFileFormat(KestrelContext& ctx);        // codes 91 and 92
void SetOptionFromMenu(KestrelContext& ctx);    // code 100

}  // namespace q19::kestrel
