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

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

std::string Hex2(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
  return text;
}

}  // namespace q19::kestrel
