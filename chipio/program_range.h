// SPDX-License-Identifier: GPL-3.0-or-later
// A range of the data buffer programmed into the chip byte by byte, with the outcome as a
// value: where and why it ended, and the pulses it took.
#pragma once

#include <cstdint>

#include "chipio/card_observer.h"
#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "chipio/pulse_stats.h"
#include "datafile/data_buffer.h"

namespace q19::chipio {

enum class WriteEnd : std::uint8_t {
  Done,         // every byte of the range programmed and read back as the buffer holds it
  Stopped,      // the observer asked to stop before a byte
  BitsBlocked,  // a byte needs a 0 of the chip turned into a 1: only erasing does that
  NotVerified,  // a byte does not read back, and the observer did not ask for another try
};

struct WriteResult {
  WriteEnd end = WriteEnd::Done;
  std::int32_t address = 0;     // BitsBlocked, NotVerified: the chip address of the byte
  std::uint8_t chipByte = 0;    // what the chip holds there (BitsBlocked: read once more)
  std::uint8_t value = 0;       // what it should hold
  std::int32_t programmed = 0;  // bytes finished before the end
  PulseStats pulses;            // of every byte tried, the last one included
};

// Pre: the chip is powered and the card has the chip type and the programming voltage.
// Before each byte (and each new try of one) the observer may stop the write. With
// `quick`, a byte the chip already holds gets no pulse (one read more per byte).
WriteResult ProgramRange(CardPorts& card, const ChipRange& range, const datafile::DataBuffer& buffer,
                         bool quick, CardObserver& observer);

}  // namespace q19::chipio
