// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated Q19 card: the 8255, the three latches behind PortA, the socket with its
// supply and programming-voltage switches, and the chip in it, as they answer port accesses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cardsim/card_events.h"
#include "cardsim/card_faults.h"
#include "cardsim/card_lines.h"
#include "cardsim/chip.h"
#include "cardsim/pin_levels.h"
#include "cardsim/ppi8255.h"
#include "portio/clock.h"
#include "portio/port_bus.h"

namespace q19::cardsim {

class EmulatedCard final : public portio::PortBus {
 public:
  // Pre: `clock` (the program's) outlives the card. No chip: an empty socket. The chip's
  // weak and stuck cells of `faults` are applied to it.
  EmulatedCard(const portio::Clock& clock, std::optional<Chip> chip, CardFaults faults = {});

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // The card as tests and the self-test's checks see it.
  const CardLines& Lines() const { return lines_; }  // latch outputs and PortC lines
  const Ppi8255& Ppi() const { return ppi_; }
  std::uint8_t DataLines() const;                    // the chip's data lines (PortB's pins)
  SocketPins PinLevels() const;
  const Chip* SocketChip() const { return chip_ ? &*chip_ : nullptr; }
  Chip* SocketChip() { return chip_ ? &*chip_ : nullptr; }
  const CardFaults& Faults() const { return faults_; }
  // Every programming pulse, for the tests that look at them: kept only once asked for, so
  // that a run's card, which nobody asks, stays flat however many chips it programs. Pre
  // (Pulses): KeepPulses() was called; a card that keeps none aborts the test that asks.
  void KeepPulses() { keepPulses_ = true; }
  const std::vector<PulseRecord>& Pulses() const;
  const std::vector<Warning>& Warnings() const { return warnings_; }

  // Called with each warning as it arises (the trace writes it between the accesses).
  void SetWarningSink(std::function<void(const Warning&)> sink) { sink_ = std::move(sink); }
  // The end of the run: closes a pulse still open and notes a card left powered.
  void Finish();

  // Chip changes between the chips of a run. Either one with Vcc on is warned about: a
  // real chip pulled or pushed under power can latch up or take a stray write. A chip put
  // in gets the weak and stuck cells of the card's faults, as the first one did.
  std::optional<Chip> TakeChipOut();
  void PutChipIn(Chip chip);

 private:
  // What a pulse programs with; a change while it lasts spoils it.
  struct PulseConditions {
    std::uint32_t address;
    std::uint8_t value;
    Vpp vpp;
    std::uint8_t socketCode;
    bool powered;
    bool driven;
    bool operator==(const PulseConditions&) const = default;
  };

  void WatchChip(std::uint8_t oldPortC);
  void WatchVoltages();
  bool ChipPowered() const { return lines_.VccOn() && !faults_.vccDead; }
  bool ChipDrives() const;
  std::uint32_t ChipAddress() const;
  bool PulseActive() const;
  PulseConditions PulseConditionsNow() const;
  PulseEffect PulseEffectNow() const;
  void EndPulse();
  std::uint8_t UndrivenBus() const;
  void ApplyCellFaults();
  void WarnIfPowered(const char* text);
  void Track(bool condition, bool& was, WarningKind kind, const char* text);
  void Warn(WarningKind kind, std::string text);

  const portio::Clock& clock_;
  Ppi8255 ppi_;
  CardLines lines_;
  std::optional<Chip> chip_;
  CardFaults faults_;
  std::uint32_t aleAddress_ = 0;      // 8755A: address taken at the fall of ALE
  bool pulseOpen_ = false;            // the chip's pulse line is active with VppSwitch on
  std::int64_t pulseStart_ = 0;       // microseconds
  PulseConditions pulseAtStart_{};
  bool pulseUnstable_ = false;
  bool vppWithoutVcc_ = false;        // warning conditions as they stood after the last access
  bool outputsUnderVpp_ = false;
  bool overVoltage_ = false;
  bool finished_ = false;
  bool keepPulses_ = false;
  std::vector<PulseRecord> pulses_;   // empty unless keepPulses_
  std::vector<Warning> warnings_;
  std::function<void(const Warning&)> sink_;
};

}  // namespace q19::cardsim
