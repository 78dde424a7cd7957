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
    applyCellFaults();
  }
}

std::uint8_t EmulatedCard::in(std::uint16_t port) {
  // An empty ISA bus reads all ones.
  if (faults_.noCard) return 0xFF;
  switch (port) {
    case kPortA: return ppi_.read(Ppi8255::kPortA, kUndrivenPortA) | faults_.stuckA;
    case kPortB:
      return ppi_.read(Ppi8255::kPortB, lines_.busDriven ? 0 : dataLines()) | faults_.stuckB;
    case kPortC: return ppi_.read(Ppi8255::kPortC, kUndrivenPortC) | faults_.stuckC;
    case kPortControl: return ppi_.read(Ppi8255::kControl, 0xFF);
    default: return 0xFF;
  }
}

void EmulatedCard::out(std::uint16_t port, std::uint8_t value) {
  if (faults_.noCard || port < kPortA || port > kPortControl) return;
  const std::uint8_t oldC = lines_.portC;
  ppi_.write(port - kPortA, value);
  lines_.portA = ppi_.pins(Ppi8255::kPortA, kUndrivenPortA);
  lines_.portC = ppi_.pins(Ppi8255::kPortC, kUndrivenPortC);
  lines_.busDriven = ppi_.driveMask(Ppi8255::kPortB) != 0;
  lines_.busOut = ppi_.latch(Ppi8255::kPortB);
  // The latches load from PortA on the rising edge of their strobe.
  const auto rising = static_cast<std::uint8_t>(lines_.portC & ~oldC);
  if (rising & kStrobeAddressLow) lines_.addressLow = lines_.portA;
  if (rising & kStrobeAddressHigh) lines_.addressHigh = lines_.portA;
  if (rising & kStrobeControl) lines_.control = lines_.portA;
  if (chip_) watchChip(oldC);
}

std::uint8_t EmulatedCard::dataLines() const {
  if (lines_.busDriven) return lines_.busOut;
  if (chipDrives()) return chip_->output(chipAddress());
  return undrivenBus();
}

SocketPins EmulatedCard::pinLevels() const {
  if (faults_.noCard) {
    SocketPins none;
    none.fill(PinLevel::LevelUnknown);
    return none;
  }
  const SupplyState supply = faults_.vccDead    ? SupplyState::Dead
                             : faults_.vccWrong ? SupplyState::Wrong
                                                : SupplyState::Normal;
  return socketPinLevels(lines_, dataLines(), supply);
}

const std::vector<PulseRecord>& EmulatedCard::pulses() const {
  if (!keepPulses_) {
    std::fputs("EmulatedCard::pulses: the card keeps no pulses (keepPulses was not called)\n", stderr);
    std::abort();
  }
  return pulses_;
}

void EmulatedCard::finish() {
  if (finished_) return;
  finished_ = true;
  if (pulseOpen_) endPulse();
  if (!faults_.noCard && lines_.vccOn()) warn(WarningKind::LeftPowered, "Vcc left on at the end of the run");
}

std::optional<Chip> EmulatedCard::takeChipOut() {
  if (!chip_) return std::nullopt;
  warnIfPowered("chip taken out of the socket with Vcc on");
  if (pulseOpen_) endPulse();
  std::optional<Chip> chip = std::move(chip_);
  chip_.reset();
  return chip;
}

void EmulatedCard::putChipIn(Chip chip) {
  if (chip_) takeChipOut();
  chip_ = std::move(chip);
  applyCellFaults();
  warnIfPowered("chip put into the socket with Vcc on");
}

void EmulatedCard::applyCellFaults() {
  for (std::uint32_t cell : faults_.weakCells) chip_->makeWeak(cell);
  for (std::uint32_t cell : faults_.stuckCells) chip_->makeStuckAtZero(cell);
}

void EmulatedCard::warnIfPowered(const char* text) {
  if (!faults_.noCard && lines_.vccOn()) warn(WarningKind::ChipChangedPowered, text);
}

void EmulatedCard::watchChip(std::uint8_t oldPortC) {
  // The 8755A takes its address from the multiplexed bus (and A8-A10 from the low address
  // latch, loaded by the same strobe) when ALE falls.
  const auto falling = static_cast<std::uint8_t>(oldPortC & ~lines_.portC);
  if (chip_->kind() == ChipKind::k8755A && (falling & kStrobeAddressLow)) {
    aleAddress_ = static_cast<std::uint32_t>(lines_.addressLow & 0x07) << 8 | dataLines();
  }
  watchVoltages();
  const bool active = pulseActive();
  if (active && !pulseOpen_) {
    pulseOpen_ = true;
    pulseStart_ = clock_.nowMicros();
    pulseAtStart_ = pulseConditions();
    pulseUnstable_ = false;
  } else if (!active && pulseOpen_) {
    endPulse();
  } else if (active && !(pulseConditions() == pulseAtStart_)) {
    pulseUnstable_ = true;
  }
}

void EmulatedCard::watchVoltages() {
  const Vpp vpp = vppFromControl(lines_.control);
  const bool vppOn = lines_.vppSwitchOn() && vpp != Vpp::None;
  track(vppOn && !lines_.vccOn(), vppWithoutVcc_, WarningKind::VppWithoutVcc,
        "programming voltage switched on with Vcc off");
  track(vppOn && !lines_.chipEnableHigh() && !lines_.outputEnableHigh(), outputsUnderVpp_,
        WarningKind::OutputsOnUnderVpp, "chip outputs enabled while the programming voltage is on");
  const ChipKindInfo& info = chip_->info();
  const bool over = vppOn && lines_.socketCode() == info.socketCode && vpp > info.vpp;
  if (over && !overVoltage_) {
    chip_->markDamaged();
    warn(WarningKind::OverVoltage, std::string(vppName(vpp)) + " programming voltage on the " +
                                       std::string(info.name) + ", which takes " +
                                       std::string(vppName(info.vpp)) + ": the chip is damaged");
  }
  overVoltage_ = over;
}

bool EmulatedCard::chipDrives() const {
  return chip_ && lines_.socketCode() == chip_->info().socketCode && chipPowered() &&
         !lines_.chipEnableHigh() && !lines_.outputEnableHigh();
}

std::uint32_t EmulatedCard::chipAddress() const {
  return chip_->kind() == ChipKind::k8755A ? aleAddress_ : lines_.address();
}

bool EmulatedCard::pulseActive() const {
  if (!lines_.vppSwitchOn()) return false;
  const bool selected = !lines_.chipEnableHigh();
  const bool outputsOff = lines_.outputEnableHigh();
  switch (chip_->info().pulseLine) {
    case PulseLine::ChipEnableHigh: return !selected && outputsOff;
    case PulseLine::ChipEnableLow: return selected && outputsOff;
    case PulseLine::ProgramLow: return selected && outputsOff && !lines_.programLineHigh();
    case PulseLine::Cycle8755: return lines_.programLineHigh();
  }
  return false;
}

EmulatedCard::PulseConditions EmulatedCard::pulseConditions() const {
  return {chipAddress(), dataLines(), vppFromControl(lines_.control), lines_.socketCode(),
          chipPowered(), lines_.busDriven};
}

PulseEffect EmulatedCard::pulseEffect() const {
  const PulseConditions& at = pulseAtStart_;
  const ChipKindInfo& info = chip_->info();
  if (at.socketCode != info.socketCode) return PulseEffect::WrongSocket;
  if (!at.powered) return PulseEffect::NoVcc;
  if (at.vpp == Vpp::None) return PulseEffect::NoVppLevel;
  if (at.vpp < info.vpp) return PulseEffect::VppTooLow;
  if (!at.driven) return PulseEffect::DataNotDriven;
  if (pulseUnstable_) return PulseEffect::Unstable;
  if (chip_->locked()) return PulseEffect::Locked;
  return PulseEffect::Applied;
}

void EmulatedCard::endPulse() {
  pulseOpen_ = false;
  const std::int64_t width = clock_.nowMicros() - pulseStart_;
  const PulseEffect effect = pulseEffect();
  const PulseConditions& at = pulseAtStart_;
  if (effect == PulseEffect::Applied) chip_->applyPulse(at.address, at.value, width);
  if (keepPulses_) pulses_.push_back({pulseStart_, width, at.address, at.value, at.vpp, effect});
  if (width > kLongPulseMicros) {
    char text[96];
    std::snprintf(text, sizeof text, "program pulse of %lld ms at %05X, longer than 100 ms",
                  static_cast<long long>(width / 1000), static_cast<unsigned>(at.address));
    warn(WarningKind::LongPulse, text);
  }
}

std::uint8_t EmulatedCard::undrivenBus() const {
  // The data lines have pull-ups to the socket's supply.
  if (!lines_.vccOn() || faults_.vccDead) return 0x00;
  return faults_.vccWrong ? *faults_.vccWrong : 0xFF;
}

void EmulatedCard::track(bool condition, bool& was, WarningKind kind, const char* text) {
  if (condition && !was) warn(kind, text);
  was = condition;
}

void EmulatedCard::warn(WarningKind kind, std::string text) {
  warnings_.push_back({clock_.nowMicros(), kind, std::move(text)});
  if (sink_) sink_(warnings_.back());
}

}  // namespace q19::cardsim
