// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated card's cost: one port access, and a whole 128 KiB chip read through PortBus
// with the programmer's doubled accesses. A real ISA access takes about 1 us.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/report_figure.h"

#include "cardsim/emulated_card.h"
#include "cardsim/test_programmer.h"

namespace {

using q19::cardsim::Chip;
using q19::cardsim::ChipKind;
using q19::cardsim::EmulatedCard;
using q19::cardsim::testing::TestProgrammer;

constexpr double kIsaAccessNs = 1000;  // one port access on a real ISA bus

// Counts the accesses that pass through to the card.
class CountingBus final : public q19::portio::PortBus {
 public:
  explicit CountingBus(q19::portio::PortBus& bus) : bus_(bus) {}
  std::uint8_t In(std::uint16_t port) override { return ++accesses, bus_.In(port); }
  void Out(std::uint16_t port, std::uint8_t value) override { ++accesses, bus_.Out(port, value); }
  std::uint64_t accesses = 0;

 private:
  q19::portio::PortBus& bus_;
};

double NanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_EmulatedPortAccess(benchmark::State& state) {
  q19::portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k271001, {}, 1));
  TestProgrammer programmer(card, clock, ChipKind::k271001);
  programmer.CardIdle();
  programmer.PowerUp(5);
  programmer.LatchAddress(0x12345);
  std::uint8_t portC = 0x28;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A strobe write, the output-enable line and a data read: the accesses of a byte read.
    card.Out(q19::portio::kPortC, portC ^= 0x08);
    benchmark::DoNotOptimize(card.In(q19::portio::kPortB));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["ns_per_access"] = benchmark::Counter(
      static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  const double ns = NanosecondsSince(start) / static_cast<double>(state.iterations() * 2);
  q19::bench::ReportFigure(state, {.key = "port_access_ns", .what = "emulator ns per port access", .value = ns,
                                   .reference = kIsaAccessNs, .against = "1 us ISA access", .goal = 0.1});
}
BENCHMARK(BM_EmulatedPortAccess);

void BM_ReadWhole271001(benchmark::State& state) {
  q19::portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k271001, {}, 1));
  TestProgrammer programmer(card, clock, ChipKind::k271001);
  programmer.CardIdle();
  programmer.PowerUp(5);
  // The same read once more, counted, gives what it would cost on the real bus.
  CountingBus counting(card);
  TestProgrammer counted(counting, clock, ChipKind::k271001);
  for (std::uint32_t address = 0; address < 0x20000; ++address) counted.ReadChipByte(address);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t address = 0; address < 0x20000; ++address) sum += programmer.ReadChipByte(address);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * 0x20000);
  const double ms = NanosecondsSince(start) / 1e6 / static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "chip_read_ms", .what = "128 KiB chip read through PortBus, ms",
                                   .value = ms, .reference = static_cast<double>(counting.accesses) * kIsaAccessNs / 1e6,
                                   .against = "its accesses at 1 us", .goal = 0.1});
}
BENCHMARK(BM_ReadWhole271001)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
