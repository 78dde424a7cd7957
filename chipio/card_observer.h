// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine asks of a front end while it works on the chip: one small interface,
// passed by reference, whose defaults do nothing. kestrel answers with its supply
// indicator, progress bar and key polls; q19prog with a progress line and a signal flag.
#pragma once

#include <cstdint>

namespace q19::chipio {

class CardObserver {
 public:
  virtual ~CardObserver() = default;

  // The chip supply changed: 0 (off), 5 or 6 volts. Called before the supply settles.
  virtual void SupplyChanged(int /*volts*/) {}
  // `done` of `total` bytes of the current read, write or pass; called after every byte.
  virtual void Progress(std::int32_t /*done*/, std::int32_t /*total*/) {}
  // Asked before each byte of a write and between the bytes of a comparison or blank
  // check, never during a read: true stops the loop there.
  virtual bool StopRequested() { return false; }
  // A byte of a comparison or blank check that is not as wanted, as the pass finds it.
  virtual void Differs(std::int32_t /*address*/, std::uint8_t /*wanted*/, std::uint8_t /*chipByte*/) {}
  // A byte that does not verify (every 1 of the value still 1 in the chip): true tries it
  // once more, with a whole new pulse series.
  virtual bool RetryByte(std::int32_t /*address*/, std::uint8_t /*value*/, std::uint8_t /*chipByte*/) {
    return false;
  }
};

}  // namespace q19::chipio
