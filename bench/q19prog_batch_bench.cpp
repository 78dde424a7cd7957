// SPDX-License-Identifier: GPL-3.0-or-later
// A long production run stays flat: q19prog batch of 100 271001s on the emulated card
// (--fast, the whole process as a user starts it) against the same run of one chip. The
// figure batch_memory is the peak memory of the 100 chips against one chip's; its goal
// is what "within 2 MiB of one chip's peak" makes of that ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/report_figure.h"
#include "bench/spawn_process.h"

namespace {

constexpr double kAllowanceKiB = 2048;  // what the 99 chips more may add

struct Files {
  Files() {
    std::filesystem::create_directories(folder);
    std::string bytes(0x20000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 509);
    std::ofstream(data, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(answers) << std::string(100, '\n');  // Enter for every chip
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder =
      (std::filesystem::temp_directory_path() / ("q19prog-batch-bench-" + std::to_string(::getpid()))).string();
  std::string data = folder + "/data.bin";
  std::string answers = folder + "/answers";
};

q19::bench::ProcessRun Batch(const Files& files, unsigned chips) {
  return q19::bench::SpawnProcess({Q19PROG_PATH, "batch", "-c", "271001", files.data, "--card=emu",
                                   "--socket=271001", "--fast", "--count=" + std::to_string(chips)},
                                  files.answers.c_str());
}

void BM_BatchMemory(benchmark::State& state) {
  const Files files;
  double one = 0;
  double hundred = 0;
  for (auto _ : state) {
    const q19::bench::ProcessRun single = Batch(files, 1);
    const q19::bench::ProcessRun many = Batch(files, 100);
    if (!single.ok || !many.ok) state.SkipWithError("q19prog batch failed");
    one = single.peakKiB / 1024;
    hundred = many.peakKiB / 1024;
  }
  q19::bench::ReportFigure(state, {.key = "batch_memory",
                                   .what = "peak memory of a 100-chip batch of 271001s, MiB",
                                   .value = hundred,
                                   .reference = one,
                                   .against = "one chip",
                                   .goal = one > 0 ? 1 + kAllowanceKiB / 1024 / one : 1});
  std::printf("batch_memory: %.1f MiB for 100 chips against %.1f MiB for one\n", hundred, one);
}
BENCHMARK(BM_BatchMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
