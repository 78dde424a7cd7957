// SPDX-License-Identifier: GPL-3.0-or-later
// One pass over the chip that compares every byte with what it should hold: the data
// buffer (a comparison) or the erased value 0xFF (a blank check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chipio/card_observer.h"
#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "datafile/data_buffer.h"

namespace q19::chipio {

inline constexpr std::uint8_t ErasedByte = 0xFF;

struct Difference {
  std::int32_t address = 0;   // chip address
  std::uint8_t wanted = 0;    // what the buffer (or an erased chip) holds
  std::uint8_t chipByte = 0;  // what the chip holds
};

struct PassResult {
  bool complete = true;                 // false: the observer stopped it before its end
  std::uint32_t same = 0;               // bytes as wanted
  std::uint32_t different = 0;          // bytes not as wanted
  std::uint32_t bitsNotProgrammed = 0;  // bits 1 in the chip that should be 0 (a weak cell)
  std::uint32_t bitsNotErased = 0;      // bits 0 in the chip that should be 1
  std::vector<Difference> first;        // the first differences, up to the limit asked for

  bool Ok() const { return complete && different == 0; }
};

// Pre: the chip is powered. Between the bytes the observer may stop the pass; every
// difference is told to it as it is found. `listLimit` differences are kept in `first`.
PassResult ComparePass(CardPorts& card, const ChipRange& range, const datafile::DataBuffer& buffer,
                       CardObserver& observer, std::size_t listLimit = 0);

// The same counts for bytes already read from the chip: `chip` holds them at the range's
// buffer addresses, as `wanted` holds what they should be.
PassResult CompareImages(const ChipRange& range, const datafile::DataBuffer& wanted,
                         const datafile::DataBuffer& chip, std::size_t listLimit = 0);

// The same over chip addresses 0 .. size - 1 against 0xFF.
PassResult BlankPass(CardPorts& card, std::int32_t size, CardObserver& observer, std::size_t listLimit = 0);

}  // namespace q19::chipio
