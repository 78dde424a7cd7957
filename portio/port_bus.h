// SPDX-License-Identifier: GPL-3.0-or-later
// Byte access to the card's four I/O ports.
#pragma once

#include <cstdint>

namespace q19::portio {

inline constexpr std::uint16_t kPortA = 0x340;        // data to the latches, address and control
inline constexpr std::uint16_t kPortB = 0x341;        // chip data bus
inline constexpr std::uint16_t kPortC = 0x342;        // strobes and chip control lines
inline constexpr std::uint16_t kPortControl = 0x343;  // 8255 mode and bit set/reset words

class PortBus {
 public:
  virtual ~PortBus() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace q19::portio
