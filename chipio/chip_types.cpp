// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/chip_types.h"

#include <cctype>

namespace q19::chipio {
namespace {

// Finds a voltage label or chip name by walking a fixed table; a miss gives an empty optional or
// null. SameName upper-cases only the typed text, so a table name with a lower-case letter would
// never match.
bool SameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(typed[i])) != name[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint8_t> FindVpp(std::string_view label) {
  for (std::uint8_t index = 0; index < VppCount; ++index) {
    if (VppTable[index].label == label) return index;
  }
  return std::nullopt;
}

const ChipKind* FindChipKind(std::string_view name) {
  for (const ChipKind& kind : ChipKindTable) {
    if (SameName(name, kind.name)) return &kind;
  }
  return nullptr;
}

}  // namespace q19::chipio
