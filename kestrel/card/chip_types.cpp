/*
 * Builds numbered voltage menu lines; unlike VppAt, it needs an index below VppCount.
 */
#include "kestrel/card/chip_types.h"

namespace q19::kestrel {

std::string VppMenuEntry(std::uint8_t index) {
  return std::to_string(index + 1) + ". " + std::string(VppTable[index].label) + "v";
}

}  // namespace q19::kestrel
