// SPDX-License-Identifier: GPL-3.0-or-later
// The card's registers behind the 8255, the images of what was last written to the
// write-only places, and the primitive port sequences every chip command is built from.
// Every output goes to the card twice in succession; every input is read twice and the
// second value kept.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "chipio/card_observer.h"
#include "portio/clock.h"
#include "portio/port_bus.h"

namespace q19::chipio {

// 8255 mode words (all groups in mode 0).
inline constexpr std::uint8_t ModeAllInput = 0x9B;   // probing for the card
inline constexpr std::uint8_t ModeReadData = 0x82;   // A out, B in, C out
inline constexpr std::uint8_t ModeWriteData = 0x80;  // A, B, C out

// PortC bits.
inline constexpr std::uint8_t StrobeAddressLow = 0x01;   // load pulse of AddressLowLatch
inline constexpr std::uint8_t StrobeAddressHigh = 0x02;  // load pulse of AddressHighLatch
inline constexpr std::uint8_t StrobeControl = 0x04;      // load pulse of ControlLatch
inline constexpr std::uint8_t OutputEnableLine = 0x08;   // 1 = chip outputs off
inline constexpr std::uint8_t ProgramLine = 0x20;        // 1 = inactive; low pulse programs
inline constexpr std::uint8_t VppSwitch = 0x40;          // 1 = programming voltage applied
inline constexpr std::uint8_t AddressLine16 = 0x80;      // chip address bit 16

// ControlLatch bits.
inline constexpr std::uint8_t SocketCodeMask = 0x07;
inline constexpr std::uint8_t VccOnBit = 0x08;
inline constexpr std::uint8_t Vcc6VBit = 0x10;         // only together with VccOnBit
inline constexpr std::uint8_t VppLevelMask = 0x60;
inline constexpr std::uint8_t ChipEnableLine = 0x80;   // 1 = chip deselected

class CardPorts {
 public:
  // Every change of the supply is told to `observer`. The chip type and the programming
  // voltage are those last selected (both index 0 until then).
  CardPorts(portio::PortBus& bus, portio::Clock& clock, CardObserver& observer);

  // The chip type in the socket, a ChipTypeTable index (Pre: below ChipTypeCount), and the
  // programming voltage, a VppIndex: they rule every call that follows.
  void SelectChipType(std::uint8_t chipType) { chipType_ = chipType; }
  void SelectVpp(std::uint8_t vppIndex) { vppIndex_ = vppIndex; }
  std::uint8_t ChipType() const { return chipType_; }
  std::uint8_t VppIndex() const { return vppIndex_; }

  std::uint8_t PortCImage() const { return portCImage_; }
  std::uint8_t ControlImage() const { return controlImage_; }

  void SetPortCBits(std::uint8_t mask);
  void ClearPortCBits(std::uint8_t mask);
  void SetControlBits(std::uint8_t mask);
  void ClearControlBits(std::uint8_t mask);

  // Chip off, latches cleared, PortC 0x00, mode 0x82; presets the images without writing.
  void CardIdle();
  // True when the card answers the start-up probe.
  bool DetectCard();
  // volts is 5 or 6: socket code, Vcc on, chip selected for reading (27xx and 8751).
  void PowerUp(int volts);
  void SwitchVccOn(int volts);
  void SwitchVccOff();
  // Pre: address < 0x20000; chip types 0 to 7.
  void LatchAddress(std::int32_t address);
  std::uint8_t ReadChipByte(std::int32_t address);
  // `bytes` from `address` on, as ReadChipByte gives them, in fewer accesses: the chip
  // stays selected with its outputs on, and only the low address latch is loaded until the
  // high part changes (types 0 to 7; the 8755A is read byte by byte). Pre: powered, and
  // the range below 0x20000. kestrel's commands keep to ReadChipByte.
  void ReadChipBytes(std::int32_t address, std::span<std::uint8_t> bytes);
  // One pulse of `ms` for types 0 to 7 with `value` on the data bus; the address is latched.
  void ProgramPulse(unsigned ms, std::uint8_t value);
  // The byte at the latched address in program-verify conditions (types 0 to 7).
  std::uint8_t ReadBackByte();
  // The single 50 ms program cycle of the 8755A.
  void ProgramCycle8755(std::int32_t address, std::uint8_t value);

  // A stop of the process (Ctrl-Z): a powered card is idled (the programming voltage off
  // first, then CardIdle), `stopped` runs (the process stops inside it until continued),
  // and the card is powered up again as it was, with its settle time. An idle card stays
  // idle and sees no access. Suspensions() counts the calls, so that a loop can tell its
  // byte was cut and program it again from its first pulse.
  void Suspend(const std::function<void()>& stopped);
  std::uint64_t Suspensions() const { return suspensions_; }
  // 5 or 6 while powered (PowerUp), 0 once idle.
  int PoweredVolts() const { return poweredVolts_; }

 private:
  void Out(std::uint16_t port, std::uint8_t value);
  std::uint8_t In(std::uint16_t port);
  void LoadControlLatch();  // PortA := ControlImage, then the strobe on PortC
  void LoadSocketCode();
  void LatchMultiplexedAddress(std::int32_t address);  // 8755A
  bool Is8755A() const;

  portio::PortBus& bus_;
  portio::Clock& clock_;
  CardObserver& observer_;
  std::uint8_t chipType_ = 0;                   // row of ChipTypeTable
  std::uint8_t vppIndex_ = 0;                   // row of VppTable
  std::uint8_t portCImage_ = OutputEnableLine;  // what PortC holds between strobes
  std::uint8_t controlImage_ = 0x00;            // what ControlLatch was last loaded with
  int poweredVolts_ = 0;                        // the supply PowerUp gave; 0 = idle
  std::uint64_t suspensions_ = 0;               // Suspend calls so far
};

// Idles the card when it leaves scope, whichever way a command or the program ends.
class CardIdleGuard {
 public:
  explicit CardIdleGuard(CardPorts& card) : card_(card) {}
  ~CardIdleGuard() { card_.CardIdle(); }
  CardIdleGuard(const CardIdleGuard&) = delete;
  CardIdleGuard& operator=(const CardIdleGuard&) = delete;

 private:
  CardPorts& card_;
};

}  // namespace q19::chipio
