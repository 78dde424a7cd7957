// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/ppi8255.h"

namespace q19::cardsim {
namespace {

// Mode word bits (bit 7 set). A set direction bit makes that port an input.
constexpr std::uint8_t kModeFlag = 0x80;
constexpr std::uint8_t kPortAInput = 0x10;
constexpr std::uint8_t kPortCUpperInput = 0x08;
constexpr std::uint8_t kPortBInput = 0x02;
constexpr std::uint8_t kPortCLowerInput = 0x01;

}  // namespace

void Ppi8255::Reset() { SetMode(kModeAllInput); }

void Ppi8255::Write(unsigned offset, std::uint8_t value) {
  switch (offset & 3) {
    case kPortA:
    case kPortB:
    case kPortC:
      // An input port keeps the byte in its latch without driving it.
      latch_[offset & 3] = value;
      break;
    case kControl:
      if (value & kModeFlag) {
        SetMode(value);
      } else {
        SetResetBit(value);
      }
      break;
  }
}

std::uint8_t Ppi8255::Read(unsigned offset, std::uint8_t external) const {
  // The control register cannot be read; nothing drives the bus then.
  if ((offset & 3) == kControl) return 0xFF;
  return Pins(offset & 3, external);
}

void Ppi8255::SetMode(std::uint8_t word) {
  // The card wires both groups for mode 0; the group mode bits (6-5 and 2) are not used
  // and are taken as mode 0.
  mode_ = word;
  drive_[kPortA] = (word & kPortAInput) ? 0x00 : 0xFF;
  drive_[kPortB] = (word & kPortBInput) ? 0x00 : 0xFF;
  drive_[kPortC] = static_cast<std::uint8_t>(((word & kPortCUpperInput) ? 0x00 : 0xF0) |
                                             ((word & kPortCLowerInput) ? 0x00 : 0x0F));
  // As the real part does: a mode word clears every output latch.
  latch_ = {0, 0, 0};
}

void Ppi8255::SetResetBit(std::uint8_t word) {
  // Bit set/reset word: bits 3-1 pick the PortC bit, bit 0 is its new value.
  const auto bit = static_cast<std::uint8_t>(1u << ((word >> 1) & 7));
  if (word & 1) {
    latch_[kPortC] |= bit;
  } else {
    latch_[kPortC] &= static_cast<std::uint8_t>(~bit);
  }
}

}  // namespace q19::cardsim
