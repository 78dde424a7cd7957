// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel's chip commands against what they cannot do without:
//   read_command       a whole 271001 read by the command (busy note, progress bar, screen,
//                      emulator), against the bare loop of ReadChipByte calls on the same
//                      card; both on virtual time, so that only the work is measured.
//   program_real_time  4 KiB of a 27512 programmed by "2. Write data to EPROM" on the real
//                      clock (no --fast), from its first prompt to the comparison, against
//                      the sum of the pulse widths the emulator saw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/report_figure.h"
#include "cardsim/emulated_card.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"

namespace {

using namespace q19;
using namespace q19::kestrel;
using kestrel::testing::ArrivingKeyboard;
using kestrel::testing::ChipTestConsole;
using kestrel::testing::KindOf;
using kestrel::testing::RandomImage;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// kestrel's context over an emulated chip whose waits and pulses run on `cardClock`.
struct Bench {
  Bench(std::uint8_t chipIndex, portio::Clock& cardClock, std::vector<std::uint8_t> image)
      : console(true),
        card(cardClock, cardsim::Chip(KindOf(chipIndex), std::move(image), 1)),
        ctx(console, card, RunOptions{}, &cardClock) {
    card.KeepPulses();
    ctx.dataBuffer = DataBuffer::AllocateBuffer();
    SetChipIndex(ctx, chipIndex);
    ctx.card.CardIdle();
  }
  ChipTestConsole console;
  cardsim::EmulatedCard card;
  KestrelContext ctx;
};

void BM_ReadCommand271001(benchmark::State& state) {
  portio::VirtualClock cardClock;
  Bench bench(Chip271001, cardClock, RandomImage(Chip271001, 1));
  double commandMs = 0;
  double bareMs = 0;
  for (auto _ : state) {
    bench.ctx.Range = {0, 0, 0x20000};
    auto start = std::chrono::steady_clock::now();
    ReadChipRange(bench.ctx);
    commandMs += MsSince(start);

    start = std::chrono::steady_clock::now();
    bench.ctx.card.PowerUp(5);
    unsigned sum = 0;
    for (std::int32_t address = 0; address < 0x20000; ++address) sum += bench.ctx.card.ReadChipByte(address);
    bench.ctx.card.CardIdle();
    bareMs += MsSince(start);
    benchmark::DoNotOptimize(sum);
  }
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "read_command", .what = "271001 read through the whole command, ms",
                                   .value = commandMs / n, .reference = bareMs / n,
                                   .against = "bare ReadChipByte loop", .goal = 1.2});
  std::printf("read_command: %.2f ms against %.2f ms, ratio %.3f\n", commandMs / n, bareMs / n,
              bareMs > 0 ? commandMs / bareMs : 0.0);
}
BENCHMARK(BM_ReadCommand271001)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Program4KiBOf27512InRealTime(benchmark::State& state) {
  constexpr std::int32_t length = 0x1000;
  double programMs = 0;
  double pulseMs = 0;
  for (auto _ : state) {
    portio::SteadyClock cardClock;
    Bench bench(5, cardClock, {});  // an erased 27512
    const std::vector<std::uint8_t> data = RandomImage(5, 2);
    for (std::int32_t i = 0; i < length; ++i) bench.ctx.Buffer().PutBufferByte(i, data[static_cast<std::size_t>(i)]);
    bench.ctx.CommandCode = 20;
    ArrivingKeyboard& keys = bench.console.Keyboard();
    keys.Type("\r\r1000\r");
    keys.Push(textui::keys::Character(static_cast<char>('1' + kestrel::testing::VppIndexFor(5))));
    // The comparison's first look for a key ends the measure and the command.
    std::chrono::steady_clock::time_point end{};
    keys.ArriveWhen(
        [&] {
          if (bench.console.Screen().Cell(11, 22).ch != 0xD5) return false;  // compare window
          end = std::chrono::steady_clock::now();
          return true;
        },
        textui::keys::kEsc);
    const auto start = std::chrono::steady_clock::now();
    WriteChip(bench.ctx);
    programMs += std::chrono::duration<double, std::milli>(end - start).count();
    for (const cardsim::PulseRecord& pulse : bench.card.Pulses()) pulseMs += static_cast<double>(pulse.widthMicros) / 1000;
  }
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "program_real_time", .what = "4 KiB of a 27512 programmed in real time, ms",
                                   .value = programMs / n, .reference = pulseMs / n,
                                   .against = "sum of pulse widths", .goal = 1.02});
  std::printf("program_real_time: %.1f ms against %.1f ms of pulses, ratio %.4f\n", programMs / n, pulseMs / n,
              pulseMs > 0 ? programMs / pulseMs : 0.0);
}
BENCHMARK(BM_Program4KiBOf27512InRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
