// SPDX-License-Identifier: GPL-3.0-or-later
// "4. Edit data": the full-screen view of the data buffer with its edit level and its
// range commands.
#pragma once

namespace q19::kestrel {

struct KestrelContext;

// Runs until the user leaves the editor (or a range command is cancelled or rejected);
// the data window is closed again whichever way it ends.
void RunBufferEditor(KestrelContext& ctx);

}  // namespace q19::kestrel
