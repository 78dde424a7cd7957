// Entry points of the chip commands that are not built yet: each does nothing.
#include "kestrel/card/chip_commands.h"

namespace q19::kestrel {

void WriteChip(KestrelContext&) {}
void CompareChip(KestrelContext&) {}
void CompareWithBuffer(KestrelContext&) {}
std::uint32_t RunOptionsMenu(KestrelContext&) { return 0; }
void SetProtection(KestrelContext&) {}

}  // namespace q19::kestrel
