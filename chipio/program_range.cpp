// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/program_range.h"

#include "chipio/chip_types.h"
#include "chipio/program_chip.h"

namespace q19::chipio {
namespace {

// One byte, tried again as long as the observer asks; `pulses` adds up every try.
WriteEnd ProgramOneByte(CardPorts& card, std::int32_t address, std::uint8_t value, bool quick,
                        CardObserver& observer, WriteResult& result, unsigned& pulses,
                        unsigned& overprogramMs, unsigned& overprograms) {
  const ChipTypeEntry& chip = ChipTypeAt(card.ChipType());
  for (;;) {
    // Asked before each try, so this stop never falls between a byte's pulses and the verdict on
    // them.
    if (observer.StopRequested()) return WriteEnd::Stopped;
    // On a retry this reads the chip again, so a byte that now matches ends without more pulses.
    if (quick && card.ReadChipByte(address) == value) return WriteEnd::Done;
    ByteProgramming report;
    const ProgramResult programmed = ProgramChipByte(card, chip, address, value, &report);
    pulses += report.pulses;
    overprogramMs += report.overprogramMs;
    overprograms += report.overprogramMs > 0 ? 1 : 0;
    if (programmed == ProgramResult::ProgramOk) return WriteEnd::Done;
    // These stay set when a later retry succeeds, so they mean something only with BitsBlocked or
    // NotVerified.
    result.address = address;
    result.value = value;
    if (programmed == ProgramResult::ProgramBitsBlocked) {
      result.chipByte = card.ReadChipByte(address);
      return WriteEnd::BitsBlocked;
    }
    result.chipByte = report.chipByte;
    if (!observer.RetryByte(address, value, report.chipByte)) return WriteEnd::NotVerified;
  }
}

}  // namespace

// Goes up the range and returns at the first byte that does not end as Done; an empty range gives
// Done with nothing programmed.
WriteResult ProgramRange(CardPorts& card, const ChipRange& range, const datafile::DataBuffer& buffer,
                         bool quick, CardObserver& observer) {
  WriteResult result;
  for (std::int32_t count = 1; count <= range.RangeLength; ++count) {
    const std::int32_t address = range.ChipStart + count - 1;
    const std::uint8_t value = buffer.GetBufferByte(range.BufferStart + count - 1);
    unsigned pulses = 0;
    unsigned overprogramMs = 0;
    unsigned overprograms = 0;
    result.end = ProgramOneByte(card, address, value, quick, observer, result, pulses, overprogramMs, overprograms);
    // A stop before a byte's first pulse keeps it out of the statistics. After a failed try it
    // still counts: 25 pulses, a retry granted, then a stop records 25. A byte skipped by `quick`
    // counts with 0.
    if (result.end != WriteEnd::Stopped || pulses > 0) result.pulses.Count(address, pulses, overprogramMs, overprograms);
    if (result.end != WriteEnd::Done) return result;
    result.programmed = count;
    observer.Progress(count, range.RangeLength);
  }
  return result;
}

}  // namespace q19::chipio
