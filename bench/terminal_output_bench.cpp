// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal bytes of a 128 KiB chip read: the 76-cell progress bar redrawn every 100 bytes
// (1310 times), each redraw followed by a flush as if the program polled the keyboard
// there (the worst case: the front end's rate limit would send fewer frames). The goal
// is under 64 KiB in all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/report_figure.h"
#include "portio/clock.h"
#include "portio/tone.h"
#include "textui/byte_sink.h"
#include "textui/terminal_display.h"
#include "textui/window.h"

namespace {

using namespace q19::textui;

// Keeps no bytes, only their count. The total is not reset, so a stretch of output is measured as
// the difference between two readings of it.
class CountingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { total += bytes.size(); }
  std::uint64_t total = 0;
};

constexpr int kReadLength = 131072;
constexpr std::uint64_t kGoalBytes = 64 * 1024;

struct ReadFigures {
  std::uint64_t barBytes = 0;    // the 1310 redraws
  std::uint64_t totalBytes = 0;  // with the busy note and the bar's window opening and closing
  int redraws = 0;
};

// Builds its own sink, display, screen and windows on each call, so no count carries over from one
// run to the next.
ReadFigures SimulateRead(DisplayCaps caps) {
  CountingSink sink;
  TerminalDisplay display(sink, caps);
  Screen screen;
  q19::portio::VirtualClock clock;
  q19::portio::SilentTone tone;
  WindowStack windows(screen, clock, tone);
  screen.Fill(1, 1, kRows * kColumns, 0xB1, 0x13);
  screen.SetCursorVisible(false);
  display.Begin();
  display.Present(screen);
  // Read after the first Present, so the display's start and the painting of the background stay
  // out of both figures.
  const std::uint64_t start = sink.total;

  ReadFigures f;
  Window* note = windows.Open({.outer = {58, 2, 80, 4}, .colours = {0x1F, 0x9F, 0x1F}});
  note->WriteCentred(1, "Reading...", 0x1F);
  Window* bar = windows.Open({.outer = {1, 14, 80, 16}, .colours = {0x71, 0x70, 0x70}, .header = " Indicator of reading "});
  bar->Fill(1, 2, 76, 0xB1, 0x70);
  display.Present(screen);
  // The empty bar is already presented here: opening the windows counts in totalBytes but not in
  // barBytes.
  const std::uint64_t barStart = sink.total;
  for (int count = 1; count <= kReadLength; ++count) {
    if (count % 100 != 0) continue;
    // Rounds count * 76 / 131072 to the nearest cell by adding half the divisor. At 800 bytes this
    // is 252672 / 262144 = 0, at 900 it is 267872 / 262144 = 1, and the last redraw, at 131000,
    // gives 76, a full bar though 72 bytes remain. The cell count changes in only 76 of the 1310
    // redraws.
    const int cells = static_cast<int>((static_cast<long long>(count) * 76 * 2 + kReadLength) / (2LL * kReadLength));
    bar->Fill(1, 2, cells, 0xB2, 0x71);
    display.Present(screen);
    ++f.redraws;
  }
  f.barBytes = sink.total - barStart;
  // One Close for each Open; the Present that follows sends the uncovered screen, so it must come
  // before totalBytes is taken.
  windows.Close();
  windows.Close();
  display.Present(screen);
  f.totalBytes = sink.total - start;
  return f;
}

void BM_ProgressBarOfA128KiBRead(benchmark::State& state) {
  const DisplayCaps caps{static_cast<int>(state.range(0)), true};
  ReadFigures f;
  for (auto _ : state) {
    // Each iteration overwrites f, so the counters below hold one run's bytes and need no division
    // by the iterations.
    f = SimulateRead(caps);
    benchmark::DoNotOptimize(f);
  }
  state.counters["bar_bytes"] = static_cast<double>(f.barBytes);
  state.counters["all_bytes"] = static_cast<double>(f.totalBytes);
  state.counters["of_64KiB"] = static_cast<double>(f.totalBytes) / kGoalBytes;
  state.counters["redraws"] = f.redraws;
  const std::string what = "terminal bytes, 1310 redraws of the 76-cell bar, " + std::to_string(caps.colours) + " colours";
  q19::bench::ReportFigure(state, {.key = "terminal_bytes", .what = what, .value = static_cast<double>(f.totalBytes),
                                   .reference = kGoalBytes, .against = "64 KiB", .goal = 1});
}
// The argument is the number of colours given to the display; each of the three reports under the
// same key, told apart by its label.
BENCHMARK(BM_ProgressBarOfA128KiBRead)->Arg(16)->Arg(8)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A separate run at 16 colours decides the exit status, whichever benchmarks the command line
  // selected.
  const ReadFigures f = SimulateRead({16, true});
  std::printf("128 KiB read, progress bar redrawn %d times: %llu terminal bytes in all (bar %llu), "
              "%.4f of the 64 KiB goal: %s\n",
              f.redraws, static_cast<unsigned long long>(f.totalBytes), static_cast<unsigned long long>(f.barBytes),
              static_cast<double>(f.totalBytes) / kGoalBytes, f.totalBytes < kGoalBytes ? "met" : "NOT MET");
  // The comparison is strict: a total of exactly 65536 bytes ends with status 1.
  return f.totalBytes < kGoalBytes ? 0 : 1;
}
