// SPDX-License-Identifier: GPL-3.0-or-later
// For the engine's tests: CardPorts over the emulated card on the virtual clock, and an
// observer that records what it is told and answers as the test says.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cardsim/emulated_card.h"
#include "chipio/card_observer.h"
#include "chipio/card_ports.h"
#include "chipio/chip_types.h"
#include "datafile/data_buffer.h"
#include "portio/clock.h"

namespace q19::chipio::testing {

class RecordingObserver final : public CardObserver {
 public:
  std::vector<int> supplies;              // every SupplyChanged
  std::vector<std::int32_t> progress;     // every done
  std::vector<std::int32_t> differences;  // every Differs address
  std::int32_t stopAtByte = -1;           // StopRequested true once this many were asked
  int retries = 0;                        // RetryByte answers true this many times
  int retriesAsked = 0;
  int stopsAsked = 0;

  void SupplyChanged(int volts) override { supplies.push_back(volts); }
  void Progress(std::int32_t done, std::int32_t) override { progress.push_back(done); }
  bool StopRequested() override { return stopAtByte >= 0 && stopsAsked++ >= stopAtByte; }
  void Differs(std::int32_t address, std::uint8_t, std::uint8_t) override { differences.push_back(address); }
  bool RetryByte(std::int32_t, std::uint8_t, std::uint8_t) override { return retriesAsked++ < retries; }
};

// A powered-down card with one chip of `kind` in the socket.
struct CardRig {
  explicit CardRig(cardsim::ChipKind kind, std::vector<std::uint8_t> image = {},
                   cardsim::CardFaults faults = {})
      : card(clock, cardsim::Chip(kind, std::move(image), 7), std::move(faults)),
        ports(card, clock, observer),
        buffer(datafile::DataBuffer::AllocateBuffer()) {
    card.KeepPulses();
    const ChipKind* named = FindChipKind(cardsim::KindInfo(kind).name);
    ports.SelectChipType(named->type);
    ports.SelectVpp(named->vpp);
    ports.CardIdle();
  }

  portio::VirtualClock clock;
  cardsim::EmulatedCard card;
  RecordingObserver observer;  // the card's own: the supply
  CardPorts ports;
  std::unique_ptr<datafile::DataBuffer> buffer;
};

}  // namespace q19::chipio::testing
