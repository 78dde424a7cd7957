// The emulated card's cost: one port access, and a whole 128 KiB chip read through PortBus
// with the programmer's doubled accesses. A real ISA access takes about 1 us.
#include <benchmark/benchmark.h>

#include "cardsim/emulated_card.h"
#include "cardsim/test_programmer.h"

namespace {

using q19::cardsim::Chip;
using q19::cardsim::ChipKind;
using q19::cardsim::EmulatedCard;
using q19::cardsim::testing::TestProgrammer;

void BM_EmulatedPortAccess(benchmark::State& state) {
  q19::portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k271001, {}, 1));
  TestProgrammer programmer(card, clock, ChipKind::k271001);
  programmer.cardIdle();
  programmer.powerUp(5);
  programmer.latchAddress(0x12345);
  std::uint8_t portC = 0x28;
  for (auto _ : state) {
    // A strobe write, the output-enable line and a data read: the accesses of a byte read.
    card.out(q19::portio::kPortC, portC ^= 0x08);
    benchmark::DoNotOptimize(card.in(q19::portio::kPortB));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["ns_per_access"] = benchmark::Counter(
      static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmulatedPortAccess);

void BM_ReadWhole271001(benchmark::State& state) {
  q19::portio::VirtualClock clock;
  EmulatedCard card(clock, Chip(ChipKind::k271001, {}, 1));
  TestProgrammer programmer(card, clock, ChipKind::k271001);
  programmer.cardIdle();
  programmer.powerUp(5);
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t address = 0; address < 0x20000; ++address) sum += programmer.readChipByte(address);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * 0x20000);
}
BENCHMARK(BM_ReadWhole271001)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
