// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/card_ports.h"

#include "chipio/chip_types.h"

namespace q19::chipio {
namespace {

constexpr unsigned kVccSettleMs = 20;
constexpr unsigned kProbeSettleMs = 1;
constexpr unsigned kCycle8755Ms = 50;

std::uint8_t Low(std::int32_t address) { return static_cast<std::uint8_t>(address & 0xFF); }
std::uint8_t High(std::int32_t address) { return static_cast<std::uint8_t>((address >> 8) & 0xFF); }

}  // namespace

CardPorts::CardPorts(portio::PortBus& bus, portio::Clock& clock, CardObserver& observer)
    : bus_(bus), clock_(clock), observer_(observer) {}

// The card's bus needs every access twice: outputs repeated, inputs read twice with the
// second value kept.
void CardPorts::Out(std::uint16_t port, std::uint8_t value) {
  bus_.Out(port, value);
  bus_.Out(port, value);
}

std::uint8_t CardPorts::In(std::uint16_t port) {
  bus_.In(port);
  return bus_.In(port);
}

bool CardPorts::Is8755A() const { return ChipTypeAt(chipType_).multiplexed; }

void CardPorts::SetPortCBits(std::uint8_t mask) {
  portCImage_ = static_cast<std::uint8_t>(portCImage_ | mask);
  Out(portio::kPortC, portCImage_);
}

void CardPorts::ClearPortCBits(std::uint8_t mask) {
  portCImage_ = static_cast<std::uint8_t>(portCImage_ & ~mask);
  Out(portio::kPortC, portCImage_);
}

// PortCImage never holds bits 0-2, so adding the strobe sets it.
void CardPorts::LoadControlLatch() {
  Out(portio::kPortA, controlImage_);
  Out(portio::kPortC, static_cast<std::uint8_t>(portCImage_ + StrobeControl));
  Out(portio::kPortC, portCImage_);
}

// The latch is reloaded even when the bits were already set.
void CardPorts::SetControlBits(std::uint8_t mask) {
  controlImage_ = static_cast<std::uint8_t>(controlImage_ | mask);
  LoadControlLatch();
}

void CardPorts::ClearControlBits(std::uint8_t mask) {
  controlImage_ = static_cast<std::uint8_t>(controlImage_ & ~mask);
  LoadControlLatch();
}

void CardPorts::SwitchVccOn(int volts) {
  if (volts == 6) {
    SetControlBits(VccOnBit | Vcc6VBit);
  } else {
    ClearControlBits(Vcc6VBit);
    SetControlBits(VccOnBit);
  }
  observer_.SupplyChanged(volts == 6 ? 6 : 5);
  clock_.Delay(kVccSettleMs);
}

void CardPorts::SwitchVccOff() {
  ClearControlBits(VccOnBit | Vcc6VBit);
  observer_.SupplyChanged(0);
}

void CardPorts::CardIdle() {
  poweredVolts_ = 0;
  SwitchVccOff();
  Out(portio::kPortControl, ModeReadData);
  Out(portio::kPortA, 0x00);
  Out(portio::kPortC, StrobeControl);  // ControlLatch cleared: Vcc off, no Vpp, selected
  Out(portio::kPortA, 0x00);
  Out(portio::kPortC, StrobeAddressHigh);
  Out(portio::kPortA, 0x00);
  Out(portio::kPortC, StrobeAddressLow);
  Out(portio::kPortC, 0x00);
  // Preset only: the card keeps PortC at 0x00 until the next PowerUp.
  if (Is8755A()) {
    portCImage_ = 0x00;
    controlImage_ = ChipEnableLine;
  } else {
    portCImage_ = OutputEnableLine;
    controlImage_ = 0x00;
  }
}

bool CardPorts::DetectCard() {
  Out(portio::kPortControl, ModeAllInput);
  clock_.Delay(kProbeSettleMs);
  In(portio::kPortA);
  In(portio::kPortB);
  const std::uint8_t portC = In(portio::kPortC);
  if ((portC & (ProgramLine | AddressLine16)) != 0) return false;  // lines a card holds low
  CardIdle();
  if (In(portio::kPortB) != 0x00) return false;  // an idle card's data bus reads 0
  CardIdle();
  return true;
}

void CardPorts::LoadSocketCode() {
  // The field is 0 after CardIdle, so adding puts the code into bits 0-2.
  controlImage_ = static_cast<std::uint8_t>(controlImage_ + ChipTypeAt(chipType_).socketCode);
  LoadControlLatch();
}

void CardPorts::PowerUp(int volts) {
  poweredVolts_ = volts == 6 ? 6 : 5;
  Out(portio::kPortControl, ModeReadData);
  Out(portio::kPortC, portCImage_);
  LoadSocketCode();
  SwitchVccOn(volts);
  if (!Is8755A()) {
    SetPortCBits(ProgramLine);       // inactive
    ClearControlBits(ChipEnableLine);  // chip selected
  }
}

void CardPorts::LatchAddress(std::int32_t address) {
  SetControlBits(ChipEnableLine);  // deselected while the address changes
  Out(portio::kPortA, Low(address));
  Out(portio::kPortC, static_cast<std::uint8_t>(portCImage_ + StrobeAddressLow));
  Out(portio::kPortC, portCImage_);
  Out(portio::kPortA, High(address));
  Out(portio::kPortC, static_cast<std::uint8_t>(portCImage_ + StrobeAddressHigh));
  // One write ends the strobe and sets address bit 16.
  if ((address & 0x10000) != 0)
    portCImage_ = static_cast<std::uint8_t>(portCImage_ | AddressLine16);
  else
    portCImage_ = static_cast<std::uint8_t>(portCImage_ & ~AddressLine16);
  Out(portio::kPortC, portCImage_);
  ClearControlBits(ChipEnableLine);
}

// The 8755A takes its address from PortB and PortA at the latch pulse, with PortB driving.
void CardPorts::LatchMultiplexedAddress(std::int32_t address) {
  Out(portio::kPortControl, ModeWriteData);
  SetPortCBits(OutputEnableLine);
  Out(portio::kPortB, Low(address));
  Out(portio::kPortA, High(address));
  Out(portio::kPortC, static_cast<std::uint8_t>(portCImage_ + StrobeAddressLow));  // latch pulse
  Out(portio::kPortC, portCImage_);
  ClearPortCBits(OutputEnableLine);
}

std::uint8_t CardPorts::ReadChipByte(std::int32_t address) {
  if (!Is8755A()) {
    LatchAddress(address);
    ClearPortCBits(OutputEnableLine);
    const std::uint8_t value = In(portio::kPortB);
    SetPortCBits(OutputEnableLine);
    return value;
  }
  LatchMultiplexedAddress(address);
  Out(portio::kPortControl, ModeReadData);  // PortB becomes input
  ClearControlBits(ChipEnableLine);          // the 8755A's read strobe, active low
  const std::uint8_t value = In(portio::kPortB);
  SetControlBits(ChipEnableLine);
  return value;
}

// The outputs stay on while the low latch steps through a run of 256; a new high part is
// latched as ReadChipByte latches it, with the outputs off.
void CardPorts::ReadChipBytes(std::int32_t address, std::span<std::uint8_t> bytes) {
  if (Is8755A()) {
    for (std::uint8_t& byte : bytes) byte = ReadChipByte(address++);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i, ++address) {
    if (i == 0 || Low(address) == 0) {
      if (i != 0) SetPortCBits(OutputEnableLine);
      LatchAddress(address);
      ClearPortCBits(OutputEnableLine);
    } else {
      Out(portio::kPortA, Low(address));
      Out(portio::kPortC, static_cast<std::uint8_t>(portCImage_ + StrobeAddressLow));
      Out(portio::kPortC, portCImage_);
    }
    bytes[i] = In(portio::kPortB);
  }
  if (!bytes.empty()) SetPortCBits(OutputEnableLine);
}

void CardPorts::ProgramPulse(unsigned ms, std::uint8_t value) {
  const PulseLine line = ChipTypeAt(chipType_).pulse;
  SetControlBits(ChipEnableLine);
  Out(portio::kPortControl, ModeWriteData);  // PortB drives the chip's data lines
  Out(portio::kPortC, portCImage_);
  SetPortCBits(OutputEnableLine | ProgramLine);
  Out(portio::kPortB, value);
  // The level stays selected after the pulse; only CardIdle clears it.
  SetControlBits(VppAt(vppIndex_).levelBits);
  if (line == PulseLine::ChipEnableHigh) ClearControlBits(ChipEnableLine);
  SetPortCBits(VppSwitch);
  switch (line) {
    case PulseLine::ChipEnableHigh:  // 2716
      SetControlBits(ChipEnableLine);
      clock_.Delay(ms);
      ClearControlBits(ChipEnableLine);
      break;
    case PulseLine::ChipEnableLow:  // 2732, 27256, 27512
      ClearControlBits(ChipEnableLine);
      clock_.Delay(ms);
      SetControlBits(ChipEnableLine);
      break;
    case PulseLine::ProgramLow:  // 2764, 27128, 271001, 8751: selected, pulse on ProgramLine
      ClearControlBits(ChipEnableLine);
      ClearPortCBits(ProgramLine);
      clock_.Delay(ms);
      SetPortCBits(ProgramLine);
      SetControlBits(ChipEnableLine);
      break;
    case PulseLine::Cycle8755:  // has its own cycle; never pulsed here
      break;
  }
  ClearPortCBits(VppSwitch);
  SetControlBits(ChipEnableLine);
}

std::uint8_t CardPorts::ReadBackByte() {
  Out(portio::kPortControl, ModeReadData);
  SetPortCBits(ProgramLine);
  ClearControlBits(ChipEnableLine);
  ClearPortCBits(OutputEnableLine);  // stays low until the next pulse or read raises it
  return In(portio::kPortB);
}

void CardPorts::ProgramCycle8755(std::int32_t address, std::uint8_t value) {
  ClearPortCBits(OutputEnableLine);
  ClearPortCBits(ProgramLine);
  SetControlBits(ChipEnableLine);
  LatchMultiplexedAddress(address);
  Out(portio::kPortB, value);
  SetPortCBits(ProgramLine);
  SetControlBits(VppAt(vppIndex_).levelBits);
  SetPortCBits(VppSwitch);
  clock_.Delay(kCycle8755Ms);
  ClearPortCBits(VppSwitch);
  ClearPortCBits(ProgramLine);
}

void CardPorts::Suspend(const std::function<void()>& stopped) {
  ++suspensions_;
  const int volts = poweredVolts_;
  if (volts != 0) {
    // In the middle of a pulse the chip must lose its programming voltage before its supply.
    if ((portCImage_ & VppSwitch) != 0) ClearPortCBits(VppSwitch);
    CardIdle();
  }
  stopped();
  if (volts != 0) PowerUp(volts);
}

}  // namespace q19::chipio
