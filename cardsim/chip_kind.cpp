// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/chip_kind.h"

#include <array>
#include <cctype>

#include "cardsim/card_lines.h"

namespace q19::cardsim {
namespace {

using enum ChipKind;
using enum PulseLine;

// Each size is a power of two, which Chip relies on when it masks addresses with size - 1. Socket
// code 3 serves six kinds, so it cannot tell them apart: the 2764 and 2764A share it but take 21 V
// and 12.5 V.
constexpr std::array<ChipKindInfo, 11> kKinds = {{
    {k2716, "2716", 0x800, 1, ChipEnableHigh, Vpp::V25},
    {k2732, "2732", 0x1000, 2, ChipEnableLow, Vpp::V25},
    {k2764, "2764", 0x2000, 3, ProgramLow, Vpp::V21},
    {k2764A, "2764A", 0x2000, 3, ProgramLow, Vpp::V12_5},
    {k27128, "27128", 0x4000, 3, ProgramLow, Vpp::V21},
    {k27128A, "27128A", 0x4000, 3, ProgramLow, Vpp::V12_5},
    {k27256, "27256", 0x8000, 4, ChipEnableLow, Vpp::V12_5},
    {k27512, "27512", 0x10000, 5, ChipEnableLow, Vpp::V12_5},
    {k271001, "271001", 0x20000, 6, ProgramLow, Vpp::V12_5},
    {k8751, "8751", 0x1000, 3, ProgramLow, Vpp::V21},
    {k8755A, "8755A", 0x800, 3, Cycle8755, Vpp::V25},
}};

// Only `a` is raised to upper case, so `b` must be an upper-case name such as the table holds. The
// cast keeps toupper defined for bytes above 0x7F.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// KindInfo indexes the table by the kind: a row for each, in the enum's order.
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  // k8755A has to stay the last kind for this count to hold: its value 10 plus 1 matches the 11
  // rows.
  return kKinds.size() == static_cast<std::size_t>(ChipKind::k8755A) + 1;
}
static_assert(RowsInKindOrder(), "a row for every kind, in the enum's order");

}  // namespace

// The rows are static, so the reference may be kept, as Chip does.
const ChipKindInfo& KindInfo(ChipKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

std::span<const ChipKindInfo> AllChipKinds() { return kKinds; }

std::optional<ChipKind> FindChipKind(std::string_view name) {
  for (const ChipKindInfo& info : kKinds) {
    if (SameName(name, info.name)) return info.kind;
  }
  return std::nullopt;
}

std::uint32_t ImageSize(ChipKind kind) {
  const std::uint32_t size = KindInfo(kind).size;
  return kind == k8751 ? size + 1 : size;
}

// The codes do not rise with the voltage (0x20 is 21 V, 0x40 is 12.5 V), so levels are compared as
// Vpp, not as latch bits.
Vpp VppFromControl(std::uint8_t controlLatch) {
  switch (controlLatch & kVppLevelMask) {
    case 0x40: return Vpp::V12_5;
    case 0x20: return Vpp::V21;
    case 0x60: return Vpp::V25;
    default: return Vpp::None;
  }
}

std::string_view VppName(Vpp vpp) {
  switch (vpp) {
    case Vpp::V12_5: return "12.5 V";
    case Vpp::V21: return "21 V";
    case Vpp::V25: return "25 V";
    case Vpp::None: break;
  }
  return "no";
}

}  // namespace q19::cardsim
