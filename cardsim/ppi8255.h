// SPDX-License-Identifier: GPL-3.0-or-later
// The Intel 8255 in mode 0, as the card uses it. Processor side: write and read by register
// offset. Pin side: which bits each port drives and with what; the device never knows
// what is wired to it.
#pragma once

#include <array>
#include <cstdint>

namespace q19::cardsim {

class Ppi8255 {
 public:
  static constexpr unsigned kPortA = 0;
  static constexpr unsigned kPortB = 1;
  static constexpr unsigned kPortC = 2;
  static constexpr unsigned kControl = 3;
  static constexpr std::uint8_t kModeAllInput = 0x9B;

  Ppi8255() { Reset(); }

  // The RESET pin: every port input, every output latch 0.
  void Reset();
  void Write(unsigned offset, std::uint8_t value);
  // `external` is what the outside world puts on the port's pins.
  std::uint8_t Read(unsigned offset, std::uint8_t external) const;

  std::uint8_t DriveMask(unsigned port) const { return drive_[port]; }  // 1 = output bit
  std::uint8_t Latch(unsigned port) const { return latch_[port]; }
  std::uint8_t ModeWord() const { return mode_; }
  // The levels on the port's pins: driven bits from the latch, the others from outside.
  std::uint8_t Pins(unsigned port, std::uint8_t external) const {
    return static_cast<std::uint8_t>((latch_[port] & drive_[port]) | (external & ~drive_[port]));
  }

 private:
  void SetMode(std::uint8_t word);
  void SetResetBit(std::uint8_t word);

  std::array<std::uint8_t, 3> latch_{};  // output latches of A, B, C
  std::array<std::uint8_t, 3> drive_{};  // bits each port drives (mode 0: whole ports, C by halves)
  std::uint8_t mode_ = kModeAllInput;    // last mode word
};

}  // namespace q19::cardsim
