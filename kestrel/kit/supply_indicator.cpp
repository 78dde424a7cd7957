// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/supply_indicator.h"

#include <string>

#include "textui/screen.h"

namespace q19::kestrel {
namespace {

// Follows the card's supply on the screen: zero volts paints the background back over the
// indicator's cells, any other value writes the text there.
constexpr int kIndicatorRow = 24;
constexpr int kIndicatorColumn = 1;
constexpr int kIndicatorWidth = 8;
constexpr std::uint8_t kIndicatorAttr = 0xCF;
constexpr std::uint8_t kDesktopCharacter = 0xB1;
constexpr std::uint8_t kDesktopAttr = 0x13;

}  // namespace

void SupplyIndicator::SupplyChanged(int volts) {
  if (volts == 0) {
    screen_.Fill(kIndicatorRow, kIndicatorColumn, kIndicatorWidth, kDesktopCharacter, kDesktopAttr);
    return;
  }
  // For 5 volts this is " +5v ON ", eight characters, as many as the fill above clears.
  const std::string indicator = " +" + std::to_string(volts) + "v ON ";
  screen_.Write(kIndicatorRow, kIndicatorColumn, indicator, kIndicatorAttr);
}

}  // namespace q19::kestrel
