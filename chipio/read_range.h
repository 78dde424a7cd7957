// SPDX-License-Identifier: GPL-3.0-or-later
// A range of the chip into the data buffer.
#pragma once

#include "chipio/card_observer.h"
#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "datafile/data_buffer.h"

namespace q19::chipio {

// Pre: the chip is powered. Stores whatever the card returns, byte by byte, and tells
// `observer` the progress after each; a read is never stopped (nothing is verified, and
// no error is possible).
void ReadRange(CardPorts& card, const ChipRange& range, datafile::DataBuffer& buffer, CardObserver& observer);

}  // namespace q19::chipio
