#include "kestrel/card/chip_screen.h"

#include <cstdio>

namespace q19::kestrel {

std::string PassCountText(std::uint32_t count) {
  char text[16];
  std::snprintf(text, sizeof text, "%7u ", static_cast<unsigned>(count));
  return text;
}

void TakeStopKey(KestrelContext& ctx) {
  if (!ctx.ending()) ctx.keyboard().readKey();
}

}  // namespace q19::kestrel
