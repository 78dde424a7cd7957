// Small pieces the chip commands share: the counts of their pass windows and the key test
// between bytes.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/shell/context.h"
#include "kestrel/shell/hex.h"
#include "textui/keyboard.h"

namespace q19::kestrel {

// A count in decimal, padded on the left with blanks to seven characters, and one blank.
std::string PassCountText(std::uint32_t count);

// "A key is waiting" between bytes; an ending program counts as one, so that no pass loop
// outlives the terminal. The console keeps the real poll cheap.
inline bool KeyWaiting(KestrelContext& ctx) {
  return ctx.ending() || ctx.keyboard().keyPressed();
}

// Consumes the key that stopped a pass loop (none is read when the program is ending).
void TakeStopKey(KestrelContext& ctx);

}  // namespace q19::kestrel
