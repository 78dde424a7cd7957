#include "chipio/chip_types.h"

namespace q19::chipio {

std::string VppMenuEntry(std::uint8_t index) {
  return std::to_string(index + 1) + ". " + std::string(VppTable[index].label) + "v";
}

}  // namespace q19::chipio
