// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/emulated_card.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace q19::cardsim {
namespace {

using portio::kPortA;
using portio::kPortB;
using portio::kPortC;
using portio::kPortControl;

// Undriven lines: PortA floats high; PortC has pull-downs on the card, so its strobes stay
// low while the 8255 is reset to inputs.
constexpr std::uint8_t kUndrivenPortA = 0xFF;
constexpr std::uint8_t kUndrivenPortC = 0x00;
constexpr std::int64_t kLongPulseMicros = 100000;

}  // namespace

EmulatedCard::EmulatedCard(const portio::Clock& clock, std::optional<Chip> chip, CardFaults faults)
    : clock_(clock), faults_(std::move(faults)) {
  if (chip) {
    chip_ = std::move(chip);
    ApplyCellFaults();
  }
}

std::uint8_t EmulatedCard::In(std::uint16_t port) {
  // An empty ISA bus reads all ones.
  if (faults_.noCard) return 0xFF;
  switch (port) {
    case kPortA: return ppi_.Read(Ppi8255::kPortA, kUndrivenPortA) | faults_.stuckA;
    case kPortB:
      return ppi_.Read(Ppi8255::kPortB, lines_.busDriven ? 0 : DataLines()) | faults_.stuckB;
    case kPortC: return ppi_.Read(Ppi8255::kPortC, kUndrivenPortC) | faults_.stuckC;
    case kPortControl: return ppi_.Read(Ppi8255::kControl, 0xFF);
    default: return 0xFF;
  }
}

// The order matters: the port write settles the pins, rising strobes then load the latches, and
// WatchChip comes last to judge the finished state. The old PortC is saved first because both edge
// tests need it.
void EmulatedCard::Out(std::uint16_t port, std::uint8_t value) {
  if (faults_.noCard || port < kPortA || port > kPortControl) return;
  const std::uint8_t oldC = lines_.portC;
  ppi_.Write(port - kPortA, value);
  lines_.portA = ppi_.Pins(Ppi8255::kPortA, kUndrivenPortA);
  lines_.portC = ppi_.Pins(Ppi8255::kPortC, kUndrivenPortC);
  lines_.busDriven = ppi_.DriveMask(Ppi8255::kPortB) != 0;
  lines_.busOut = ppi_.Latch(Ppi8255::kPortB);
  // The latches load from PortA on the rising edge of their strobe.
  const auto rising = static_cast<std::uint8_t>(lines_.portC & ~oldC);
  // A strobe that stays high loads nothing more: PortC going from 0x01 to 0x03 leaves just 0x02 in
  // `rising`.
  if (rising & kStrobeAddressLow) lines_.addressLow = lines_.portA;
  if (rising & kStrobeAddressHigh) lines_.addressHigh = lines_.portA;
  if (rising & kStrobeControl) lines_.control = lines_.portA;
  if (chip_) WatchChip(oldC);
}

// One driver is picked in order: the 8255, then an enabled chip, then the pull-ups. Pulses take
// their data value from here too.
std::uint8_t EmulatedCard::DataLines() const {
  if (lines_.busDriven) return lines_.busOut;
  if (ChipDrives()) return chip_->Output(ChipAddress());
  return UndrivenBus();
}

SocketPins EmulatedCard::PinLevels() const {
  if (faults_.noCard) {
    SocketPins none;
    none.fill(PinLevel::LevelUnknown);
    return none;
  }
  const SupplyState supply = faults_.vccDead    ? SupplyState::Dead
                             : faults_.vccWrong ? SupplyState::Wrong
                                                : SupplyState::Normal;
  return SocketPinLevels(lines_, DataLines(), supply);
}

const std::vector<PulseRecord>& EmulatedCard::Pulses() const {
  if (!keepPulses_) {
    std::fputs("EmulatedCard::Pulses: the card keeps no pulses (KeepPulses was not called)\n", stderr);
    std::abort();
  }
  return pulses_;
}

// A pulse still open is ended at the current time, so it reaches the chip and the record like any
// other. Calling this again does nothing.
void EmulatedCard::Finish() {
  if (finished_) return;
  finished_ = true;
  if (pulseOpen_) EndPulse();
  if (!faults_.noCard && lines_.VccOn()) Warn(WarningKind::LeftPowered, "Vcc left on at the end of the run");
}

std::optional<Chip> EmulatedCard::TakeChipOut() {
  if (!chip_) return std::nullopt;
  WarnIfPowered("chip taken out of the socket with Vcc on");
  // The pulse must end while chip_ is still filled, since EndPulse reads the chip's kind and
  // programs its cell.
  if (pulseOpen_) EndPulse();
  std::optional<Chip> chip = std::move(chip_);
  // A moved-from optional still counts as holding a value; without the reset the socket would look
  // occupied.
  chip_.reset();
  return chip;
}

// The cell faults belong to the card, so each chip put in gets them. A chip already in the socket
// is taken out first, which ends its pulse, and is then dropped.
void EmulatedCard::PutChipIn(Chip chip) {
  if (chip_) TakeChipOut();
  chip_ = std::move(chip);
  ApplyCellFaults();
  WarnIfPowered("chip put into the socket with Vcc on");
}

void EmulatedCard::ApplyCellFaults() {
  for (std::uint32_t cell : faults_.weakCells) chip_->MakeWeak(cell);
  for (std::uint32_t cell : faults_.stuckCells) chip_->MakeStuckAtZero(cell);
}

void EmulatedCard::WarnIfPowered(const char* text) {
  if (!faults_.noCard && lines_.VccOn()) Warn(WarningKind::ChipChangedPowered, text);
}

// Follows one pulse from write to write; it needs a chip in the socket. A pulse opens when
// PulseActive turns true and ends when it turns false, so changes are noticed only at writes to
// the card.
void EmulatedCard::WatchChip(std::uint8_t oldPortC) {
  // The 8755A takes its address from the multiplexed bus (and A8-A10 from the low address
  // latch, loaded by the same strobe) when ALE falls.
  const auto falling = static_cast<std::uint8_t>(oldPortC & ~lines_.portC);
  if (chip_->Kind() == ChipKind::k8755A && (falling & kStrobeAddressLow)) {
    // With 0x05 in the low address latch and 0x3C on the data lines this gives 0x53C.
    aleAddress_ = static_cast<std::uint32_t>(lines_.addressLow & 0x07) << 8 | DataLines();
  }
  WatchVoltages();
  const bool active = PulseActive();
  if (active && !pulseOpen_) {
    pulseOpen_ = true;
    pulseStart_ = clock_.NowMicros();
    // The conditions at the start stand for the whole pulse: they supply the address and value
    // that EndPulse programs.
    pulseAtStart_ = PulseConditionsNow();
    pulseUnstable_ = false;
  } else if (!active && pulseOpen_) {
    EndPulse();
  } else if (active && !(PulseConditionsNow() == pulseAtStart_)) {
    // Stays set until the next pulse opens: putting the old conditions back does not rescue this
    // one.
    pulseUnstable_ = true;
  }
}

void EmulatedCard::WatchVoltages() {
  const Vpp vpp = VppFromControl(lines_.control);
  const bool vppOn = lines_.VppSwitchOn() && vpp != Vpp::None;
  Track(vppOn && !lines_.VccOn(), vppWithoutVcc_, WarningKind::VppWithoutVcc,
        "programming voltage switched on with Vcc off");
  Track(vppOn && !lines_.ChipEnableHigh() && !lines_.OutputEnableHigh(), outputsUnderVpp_,
        WarningKind::OutputsOnUnderVpp, "chip outputs enabled while the programming voltage is on");
  const ChipKindInfo& info = chip_->Info();
  // Vpp's rising order makes this comparison work: a 2764A (V12_5) with V21 selected is over.
  // Under another socket code the voltage is not counted against the chip.
  const bool over = vppOn && lines_.SocketCode() == info.socketCode && vpp > info.vpp;
  if (over && !overVoltage_) {
    chip_->MarkDamaged();
    Warn(WarningKind::OverVoltage, std::string(VppName(vpp)) + " programming voltage on the " +
                                       std::string(info.name) + ", which takes " +
                                       std::string(VppName(info.vpp)) + ": the chip is damaged");
  }
  overVoltage_ = over;
}

bool EmulatedCard::ChipDrives() const {
  return chip_ && lines_.SocketCode() == chip_->Info().socketCode && ChipPowered() &&
         !lines_.ChipEnableHigh() && !lines_.OutputEnableHigh();
}

// The 8755A keeps the address caught at the last ALE fall, so later data on the shared bus does
// not move it.
std::uint32_t EmulatedCard::ChipAddress() const {
  return chip_->Kind() == ChipKind::k8755A ? aleAddress_ : lines_.Address();
}

// The voltage level is not tested here: a pulse with the switch on but no level selected still
// opens, and is reported as NoVppLevel when it ends.
bool EmulatedCard::PulseActive() const {
  if (!lines_.VppSwitchOn()) return false;
  const bool selected = !lines_.ChipEnableHigh();
  const bool outputsOff = lines_.OutputEnableHigh();
  switch (chip_->Info().pulseLine) {
    case PulseLine::ChipEnableHigh: return !selected && outputsOff;
    case PulseLine::ChipEnableLow: return selected && outputsOff;
    case PulseLine::ProgramLow: return selected && outputsOff && !lines_.ProgramLineHigh();
    case PulseLine::Cycle8755: return lines_.ProgramLineHigh();
  }
  return false;
}

EmulatedCard::PulseConditions EmulatedCard::PulseConditionsNow() const {
  return {ChipAddress(), DataLines(), VppFromControl(lines_.control), lines_.SocketCode(),
          ChipPowered(), lines_.busDriven};
}

// The first failed condition names the effect, so a pulse with both the wrong socket code and no
// Vcc counts as WrongSocket. A voltage above the chip's passes, as WatchVoltages deals with it; a
// 2732 (25 V) at 21 V gives VppTooLow.
PulseEffect EmulatedCard::PulseEffectNow() const {
  const PulseConditions& at = pulseAtStart_;
  const ChipKindInfo& info = chip_->Info();
  if (at.socketCode != info.socketCode) return PulseEffect::WrongSocket;
  if (!at.powered) return PulseEffect::NoVcc;
  if (at.vpp == Vpp::None) return PulseEffect::NoVppLevel;
  if (at.vpp < info.vpp) return PulseEffect::VppTooLow;
  if (!at.driven) return PulseEffect::DataNotDriven;
  if (pulseUnstable_) return PulseEffect::Unstable;
  if (chip_->Locked()) return PulseEffect::Locked;
  return PulseEffect::Applied;
}

void EmulatedCard::EndPulse() {
  pulseOpen_ = false;
  const std::int64_t width = clock_.NowMicros() - pulseStart_;
  const PulseEffect effect = PulseEffectNow();
  const PulseConditions& at = pulseAtStart_;
  // Short pulses add up inside the chip: a cell that needs 3000 microseconds switches at the third
  // 1000 microsecond pulse.
  if (effect == PulseEffect::Applied) chip_->ApplyPulse(at.address, at.value, width);
  if (keepPulses_) pulses_.push_back({pulseStart_, width, at.address, at.value, at.vpp, effect});
  // Exactly 100 ms is accepted. The warning is independent of the effect, so a pulse that
  // programmed nothing can raise it too.
  if (width > kLongPulseMicros) {
    char text[96];
    std::snprintf(text, sizeof text, "program pulse of %lld ms at %05X, longer than 100 ms",
                  static_cast<long long>(width / 1000), static_cast<unsigned>(at.address));
    Warn(WarningKind::LongPulse, text);
  }
}

// A missing supply is tested first, so dead or switched-off Vcc reads 0x00 even when vccWrong
// holds a byte.
std::uint8_t EmulatedCard::UndrivenBus() const {
  // The data lines have pull-ups to the socket's supply.
  if (!lines_.VccOn() || faults_.vccDead) return 0x00;
  return faults_.vccWrong ? *faults_.vccWrong : 0xFF;
}

// Warns only when the condition turns true; `was` carries it to the next call, so a state that
// lasts over many writes gives one warning.
void EmulatedCard::Track(bool condition, bool& was, WarningKind kind, const char* text) {
  if (condition && !was) Warn(kind, text);
  was = condition;
}

void EmulatedCard::Warn(WarningKind kind, std::string text) {
  warnings_.push_back({clock_.NowMicros(), kind, std::move(text)});
  if (sink_) sink_(warnings_.back());
}

}  // namespace q19::cardsim
