// SPDX-License-Identifier: GPL-3.0-or-later
// The " +5v ON " indicator at row 24, column 1 while the chip has its supply; the main
// screen's background pattern there while it has none.
#pragma once

#include "chipio/card_observer.h"

namespace q19::textui {
class Screen;
}

namespace q19::kestrel {

class SupplyIndicator final : public chipio::CardObserver {
 public:
  explicit SupplyIndicator(textui::Screen& screen) : screen_(screen) {}
  void SupplyChanged(int volts) override;

 private:
  textui::Screen& screen_;
};

}  // namespace q19::kestrel
