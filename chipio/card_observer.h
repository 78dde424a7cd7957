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
  // `done` of `total` bytes of the current pass; called for every byte (and once with 0).
  virtual void Progress(std::int32_t /*done*/, std::int32_t /*total*/) {}
  // Asked before each byte of a write and between the bytes of a comparison or blank
  // check, never during a read: true stops the loop there.
  virtual bool StopRequested() { return false; }
  // A byte that does not verify (every 1 of the value still 1 in the chip): true tries it
  // once more, with a whole new pulse series.
  virtual bool RetryByte(std::int32_t /*address*/, std::uint8_t /*value*/, std::uint8_t /*chipByte*/) {
    return false;
  }
};

}  // namespace q19::chipio
