// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/program_chip.h"

namespace q19::chipio {
namespace {

ProgramResult Judge(std::uint8_t value, std::uint8_t chipByte) {
  if (BitsBlocked(value, chipByte)) return ProgramResult::ProgramBitsBlocked;
  if (chipByte != value) return ProgramResult::ProgramNotVerified;
  return ProgramResult::ProgramOk;
}

// 1 ms pulses until the byte reads back or 25 were given; the 2716 and 2732 then get one
// overprogram pulse three times as long as the series. The series runs in full even over
// a blocked bit: only the read-back can tell, and it is taken after each pulse. A stop of
// the process during the series idles the card and clears its latches: the byte is then
// programmed again from its address and its first pulse, and only that last series counts.
ProgramResult ProgramPulseSeries(CardPorts& card, const ChipTypeEntry& chip,
                                 std::int32_t address, std::uint8_t value, ByteProgramming& report) {
  for (;;) {
    const std::uint64_t suspensions = card.Suspensions();
    const auto cut = [&] { return card.Suspensions() != suspensions; };
    card.LatchAddress(address);
    std::uint8_t readBack = 0;
    unsigned pulses = 0;
    do {
      card.ProgramPulse(1, value);
      if (cut()) break;
      readBack = card.ReadBackByte();
      ++pulses;
    } while (readBack != value && pulses < MaxProgramPulses);
    if (cut()) continue;
    if (chip.overprogram) {
      card.ProgramPulse(OverprogramFactor * pulses, value);
      if (cut()) continue;
      readBack = card.ReadBackByte();
    }
    report = {pulses, readBack, chip.overprogram ? OverprogramFactor * pulses : 0};
    return Judge(value, readBack);
  }
}

// The 8755A refuses a blocked byte before its 50 ms cycle; it has no retry of its own. A
// cycle cut by a stop of the process is done again from the first read.
ProgramResult ProgramCycle(CardPorts& card, std::int32_t address, std::uint8_t value,
                           ByteProgramming& report) {
  for (;;) {
    const std::uint64_t suspensions = card.Suspensions();
    report.chipByte = card.ReadChipByte(address);
    if (BitsBlocked(value, report.chipByte)) return ProgramResult::ProgramBitsBlocked;
    card.ProgramCycle8755(address, value);
    if (card.Suspensions() != suspensions) continue;
    report = {1, card.ReadChipByte(address)};
    return Judge(value, report.chipByte);
  }
}

}  // namespace

ProgramResult ProgramChipByte(CardPorts& card, const ChipTypeEntry& chip, std::int32_t address,
                              std::uint8_t value, ByteProgramming* report) {
  ByteProgramming ignored;
  ByteProgramming& out = report != nullptr ? *report : ignored;
  out = {};
  if (chip.pulse == PulseLine::Cycle8755) return ProgramCycle(card, address, value, out);
  return ProgramPulseSeries(card, chip, address, value, out);
}

}  // namespace q19::chipio
