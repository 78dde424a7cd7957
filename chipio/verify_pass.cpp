// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/verify_pass.h"

#include <bit>

namespace q19::chipio {
namespace {

// Compares bytes with what they should be and tallies the outcome in a PassResult. ComparePass and
// BlankPass share RunPass, which reads the chip, and differ in where the wanted byte comes from;
// CompareImages walks two buffers and needs no card. All of them count through CountByte, so their
// figures mean the same.
void CountByte(PassResult& pass, const Difference& byte, std::size_t listLimit) {
  if (byte.chipByte == byte.wanted) {
    ++pass.same;
    return;
  }
  ++pass.different;
  // Wanted 0x0F against chip 0x3E: 0x30 is left here, 2 bits not programmed, and 0x01 below, 1 bit
  // not erased. One byte can add to both counts.
  pass.bitsNotProgrammed +=
      static_cast<std::uint32_t>(std::popcount(static_cast<std::uint8_t>(byte.chipByte & ~byte.wanted)));
  pass.bitsNotErased +=
      static_cast<std::uint32_t>(std::popcount(static_cast<std::uint8_t>(byte.wanted & ~byte.chipByte)));
  if (pass.first.size() < listLimit) pass.first.push_back(byte);
}

// `wanted(offset)` gives the byte that chip address start + offset should hold.
template <typename Wanted>
PassResult RunPass(CardPorts& card, std::int32_t start, std::int32_t length, Wanted wanted,
                   CardObserver& observer, std::size_t listLimit) {
  PassResult pass;
  for (std::int32_t offset = 0; offset < length; ++offset) {
    if (observer.StopRequested()) {
      // Makes Ok() false even if no difference was found so far; the counts cover only the bytes
      // before the stop.
      pass.complete = false;
      return pass;
    }
    const std::int32_t address = start + offset;
    const std::uint8_t chipByte = card.ReadChipByte(address);
    const Difference found{address, wanted(offset), chipByte};
    CountByte(pass, found, listLimit);
    // Told whatever `listLimit` is, so the default of 0 still reports each difference.
    if (found.chipByte != found.wanted) observer.Differs(address, found.wanted, found.chipByte);
    observer.Progress(offset + 1, length);
  }
  return pass;
}

}  // namespace

PassResult ComparePass(CardPorts& card, const ChipRange& range, const datafile::DataBuffer& buffer,
                       CardObserver& observer, std::size_t listLimit) {
  return RunPass(
      card, range.ChipStart, range.RangeLength,
      [&](std::int32_t offset) { return buffer.GetBufferByte(range.BufferStart + offset); }, observer,
      listLimit);
}

PassResult CompareImages(const ChipRange& range, const datafile::DataBuffer& wanted,
                         const datafile::DataBuffer& chip, std::size_t listLimit) {
  PassResult pass;
  for (std::int32_t offset = 0; offset < range.RangeLength; ++offset) {
    // Both buffers are indexed by buffer address; the chip address only labels the difference.
    const std::int32_t at = range.BufferStart + offset;
    CountByte(pass, {range.ChipStart + offset, wanted.GetBufferByte(at), chip.GetBufferByte(at)}, listLimit);
  }
  return pass;
}

PassResult BlankPass(CardPorts& card, std::int32_t size, CardObserver& observer, std::size_t listLimit) {
  return RunPass(
      card, 0, size, [](std::int32_t) { return ErasedByte; }, observer, listLimit);
}

}  // namespace q19::chipio
