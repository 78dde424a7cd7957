// SPDX-License-Identifier: GPL-3.0-or-later
// A stop of the process (Ctrl-Z) in the middle of a write, on the emulated card and the
// virtual clock: the stop is asked in the delay of a chosen pulse, as the signal would
// come while the card waits there.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "cardsim/emulated_card.h"
#include "chipio/card_ports.h"
#include "chipio/chip_types.h"
#include "chipio/program_range.h"
#include "datafile/data_buffer.h"
#include "portio/clock.h"
#include "portio/recording_bus.h"

namespace q19::chipio {
namespace {

using SocketKind = cardsim::ChipKind;

constexpr std::int32_t kBytes = 6;

struct StopCase {
  SocketKind kind;
  int stopAtDelay;  // the delay (0 = the first, the supply's settle) in which the stop comes
};

// What the card looked like while the process was stopped.
struct Stopped {
  cardsim::CardLines lines;
  std::size_t accessesBefore = 0;
  std::size_t accessesAfter = 0;
  std::int64_t atMicros = 0;
};

struct WriteRun {
  std::vector<std::uint8_t> image;  // the chip at the end
  WriteResult result;
  std::vector<Stopped> stops;
  std::vector<portio::PortAccess> trace;
  std::vector<cardsim::PulseRecord> pulses;
};

WriteRun Write(SocketKind kind, int stopAtDelay) {
  portio::VirtualClock clock;
  cardsim::EmulatedCard emulator(clock, cardsim::Chip(kind, {}, 7));
  emulator.KeepPulses();
  portio::RecordingPortBus bus(emulator, clock);
  CardObserver none;
  CardPorts card(bus, clock, none);
  const ChipKind* named = FindChipKind(cardsim::KindInfo(kind).name);
  card.SelectChipType(named->type);
  card.SelectVpp(named->vpp);
  auto data = datafile::DataBuffer::AllocateBuffer();
  for (std::int32_t a = 0; a < kBytes; ++a) data->PutBufferByte(a, static_cast<std::uint8_t>(0x5A ^ (a * 0x11)));

  WriteRun run;
  volatile std::sig_atomic_t requested = 0;
  int delays = 0;
  clock.SetDelayHook([&] {
    if (delays++ == stopAtDelay) requested = SIGTSTP;
  });
  clock.SetSuspendCheck(&requested, [&] {
    card.Suspend([&] {
      requested = 0;
      run.stops.push_back({emulator.Lines(), bus.AccessCount(), 0, clock.NowMicros()});
    });
    run.stops.back().accessesAfter = bus.AccessCount();
  });
  card.CardIdle();
  card.PowerUp(5);
  run.result = ProgramRange(card, {0, 0, kBytes}, *data, false, none);
  card.CardIdle();
  emulator.Finish();
  run.image = emulator.SocketChip()->Image();
  run.trace = bus.Accesses();
  run.pulses = emulator.Pulses();
  EXPECT_TRUE(emulator.Warnings().empty()) << emulator.Warnings().front().text;
  return run;
}

// The stop came in a pulse's delay: the card was idle (no supply, no programming voltage,
// every latch cleared) before the process stopped; after it, the card was powered again
// with its settle time, and the write ends as if it had never stopped.
TEST(Suspend, AStopInAPulseIdlesTheCardAndTheByteIsProgrammedAgainFromItsFirstPulse) {
  const StopCase cases[] = {
      {SocketKind::k2764, 1},   {SocketKind::k2764, 4},  {SocketKind::k2716, 1}, {SocketKind::k2716, 2},
      {SocketKind::k27512, 3},  {SocketKind::k271001, 2}, {SocketKind::k8755A, 2},
  };
  for (const StopCase& c : cases) {
    const std::string name = std::string(cardsim::KindInfo(c.kind).name) + " at delay " +
                             std::to_string(c.stopAtDelay);
    const WriteRun plain = Write(c.kind, -1);
    const WriteRun stopped = Write(c.kind, c.stopAtDelay);
    ASSERT_EQ(stopped.stops.size(), 1u) << name;
    const Stopped& stop = stopped.stops.front();
    EXPECT_FALSE(stop.lines.VccOn()) << name;
    EXPECT_FALSE(stop.lines.VppSwitchOn()) << name;
    EXPECT_EQ(stop.lines.control, 0x00) << name;
    EXPECT_EQ(stop.lines.addressLow, 0x00) << name;
    EXPECT_EQ(stop.lines.addressHigh, 0x00) << name;
    EXPECT_EQ(stop.lines.portC, 0x00) << name;
    // Powered again: the supply's 20 ms settle follows the continue.
    ASSERT_GT(stop.accessesAfter, stop.accessesBefore) << name;
    bool vccAgain = false;
    for (std::size_t i = stop.accessesBefore; i < stop.accessesAfter; ++i) {
      const portio::PortAccess& a = stopped.trace[i];
      if (a.port == portio::kPortA && a.direction == portio::PortDirection::Out && (a.value & VccOnBit)) vccAgain = true;
    }
    EXPECT_TRUE(vccAgain) << name;
    const auto nextAccess = stopped.trace[stop.accessesAfter].atMicros;
    EXPECT_GE(nextAccess - stop.atMicros, 20'000) << name;
    // The same chip and the same pulses as a write never stopped.
    EXPECT_EQ(stopped.image, plain.image) << name;
    EXPECT_EQ(stopped.result.end, WriteEnd::Done) << name;
    EXPECT_EQ(stopped.result.programmed, kBytes) << name;
    // The pulse the stop cut ended at once; the next one is at the same address, and the
    // byte's series counts from there (the chip kept what the cut pulses gave it, so it
    // may take fewer).
    std::size_t cutPulse = 0;  // the last one begun before the stop
    while (cutPulse + 1 < stopped.pulses.size() && stopped.pulses[cutPulse + 1].startMicros <= stop.atMicros)
      ++cutPulse;
    ASSERT_LT(cutPulse + 1, stopped.pulses.size()) << name;
    const cardsim::PulseRecord& cut = stopped.pulses[cutPulse];
    EXPECT_LE(cut.startMicros + cut.widthMicros, stop.atMicros) << name;
    EXPECT_LT(cut.widthMicros, 1000) << name;
    EXPECT_GT(stopped.pulses[cutPulse + 1].startMicros, stop.atMicros) << name;
    EXPECT_EQ(stopped.pulses[cutPulse + 1].address, cut.address) << name;
    EXPECT_LE(stopped.result.pulses.total, plain.result.pulses.total) << name;
  }
}

// A card that is idle sees nothing of a stop.
TEST(Suspend, AnIdleCardSeesNoAccess) {
  portio::VirtualClock clock;
  cardsim::EmulatedCard emulator(clock, cardsim::Chip(SocketKind::k2764, {}, 7));
  portio::RecordingPortBus bus(emulator, clock);
  CardObserver none;
  CardPorts card(bus, clock, none);
  card.CardIdle();
  const std::size_t before = bus.AccessCount();
  int stops = 0;
  card.Suspend([&] { ++stops; });
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(bus.AccessCount(), before);
  EXPECT_EQ(card.PoweredVolts(), 0);
  EXPECT_EQ(card.Suspensions(), 1u);
}

}  // namespace
}  // namespace q19::chipio
