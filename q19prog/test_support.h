// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests of q19prog: a job run in-process on the emulated card and the virtual
// clock, with every port access kept, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/emulated_card.h"
#include "chipio/card_ports.h"
#include "datafile/test_support.h"
#include "portio/clock.h"
#include "portio/recording_bus.h"
#include "q19prog/job.h"
#include "q19prog/options.h"

namespace q19::q19prog::testing {

using datafile::testing::ReadFile;
using datafile::testing::ScratchDir;
using datafile::testing::WriteFile;

// A watch that asks the job to stop with `signal` once `afterBytes` bytes of the phase
// named `phase` are done; it also keeps the phases in order.
class TestWatch final : public JobWatch {
 public:
  std::string stopPhase;
  std::int32_t stopAfter = -1;
  int stopSignal = SIGINT;
  std::vector<std::string> phases;

  void BeginPhase(std::string_view what, std::int32_t) override { phases.emplace_back(what); }
  void Progress(std::int32_t done, std::int32_t) override {
    if (stopAfter >= 0 && !phases.empty() && phases.back() == stopPhase && done >= stopAfter)
      signal_ = stopSignal;
  }
  int Signal() const override { return signal_; }

 private:
  int signal_ = 0;
};

// The emulated card with one chip, recorded; the job's options from a command line.
struct JobRig {
  explicit JobRig(cardsim::ChipKind kind, std::vector<std::uint8_t> image = {},
                  cardsim::CardFaults faults = {})
      : card(clock, cardsim::Chip(kind, std::move(image), 7), std::move(faults)),
        bus(card, clock),
        ports(bus, clock, watch) {
    card.KeepPulses();
    bus.WriteTo(nullptr, true);
  }

  // Parses `args` (which must parse) and runs the job.
  JobResult Run(std::vector<std::string> args, JobIo io = {}) {
    std::vector<std::string_view> views(args.begin(), args.end());
    const ParsedOptions parsed = ParseOptions(views);
    EXPECT_EQ(parsed.error, "") << args[0];
    options = parsed.options;
    return RunJob(options, &ports, watch, io);
  }

  std::string File(std::string_view name, std::string_view bytes) {
    const std::string path = dir / name;
    WriteFile(path, bytes);
    return path;
  }

  const std::vector<std::uint8_t>& Image() const { return card.SocketChip()->Image(); }
  bool Idle() const { return !card.Lines().VccOn() && (card.Lines().control & 0x60) == 0; }

  portio::VirtualClock clock;
  cardsim::EmulatedCard card;
  portio::RecordingPortBus bus;
  TestWatch watch;
  chipio::CardPorts ports;
  Options options;
  ScratchDir dir;
};

inline std::string Bytes(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace q19::q19prog::testing
