// SPDX-License-Identifier: GPL-3.0-or-later
// The 44 steps of the voltage check as data: what each step does to the card, and which
// pins it marks with which expected level.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "cardchk/pin_level.h"
#include "cardchk/test_card.h"

namespace q19::cardchk {

enum class CardOp : std::uint8_t {
  None,               // unused slot
  DrawScreen,         // DrawCheckScreen
  Reset,              // ResetTestCard, then mode 0x80
  Socket,             // TestChipType := value; LoadTestSocketCode
  VccOn,              // TestVccOn(value)
  VppOn,              // TestVppOn(level value)
  Address,            // LatchTestAddress(value)
  WritePortB,         // PortB := value
  SetPortC,           // SetPortCBits(value)
  ClearPortC,         // ClearPortCBits(value)
  SetControl,         // SetControlBits(value)
  ClearControl,       // ClearControlBits(value)
  ClearControlLatch,  // PortA := 0, PortC := 4, PortC := 0; the control image is kept
  ModeWrite,          // mode 0x80
  AddressLine16High,  // PortC := PortCImage + 0x80 once; the image is kept
};

struct CardStep {
  CardOp op = CardOp::None;
  std::uint16_t value = 0;
};

struct PinMark {
  std::uint8_t pin = 0;  // 1..32; 0 = unused slot
  PinLevel level = PinLevel::LevelLow;
};

struct CheckStep {
  static constexpr std::size_t kMaxOps = 6;
  static constexpr std::size_t kMaxMarks = 14;
  std::array<CardStep, kMaxOps> ops{};
  std::size_t opCount = 0;
  std::array<PinMark, kMaxMarks> marks{};
  std::size_t markCount = 0;

  constexpr CheckStep(std::initializer_list<CardStep> o, std::initializer_list<PinMark> m)
      : opCount(o.size()), markCount(m.size()) {
    std::copy(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(std::min(o.size(), kMaxOps)), ops.begin());
    std::copy(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), kMaxMarks)), marks.begin());
  }
  std::span<const CardStep> CardSteps() const { return {ops.data(), opCount}; }
  std::span<const PinMark> PinMarks() const { return {marks.data(), markCount}; }
};

inline constexpr std::size_t kCheckStepCount = 44;

// The table; defined in check_steps.cpp.
extern const std::array<CheckStep, kCheckStepCount> kCheckSteps;

}  // namespace q19::cardchk
