// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog against what it is held to:
//   q19prog_write_cpu  a whole 271001 written and verified by q19prog with --fast (the whole
//                      program: options, file, emulated card, erased check, write, verify),
//                      against kestrel's "2. Write data to EPROM" of the same data with its
//                      comparison's first pass, in the same run; CPU time.
//   q19prog_real_time  4 KiB of a 27512 written by q19prog on the real clock: the write, from
//                      its first pulse's byte to the card idled, against the sum of the pulse
//                      widths the emulator saw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/report_figure.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"
#include "q19prog/job.h"
#include "q19prog/program.h"

namespace {

using namespace q19;

// A data file in a folder of its own, removed at the end.
struct DataFile {
  explicit DataFile(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "q19prog-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    path = (folder / "data.bin").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
  }
  ~DataFile() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::string path;
};

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// kestrel's context straight on the emulated card (seed 7, as q19prog's --seed=7), the data
// in the buffer and the keys of a whole-chip write at 12.5 V typed; the first complete pass
// of the comparison (its count 1 on the screen) ends the command.
struct KestrelOnCard {
  explicit KestrelOnCard(const std::vector<std::uint8_t>& data)
      : card(console.virtualClock(), cardsim::Chip(cardsim::ChipKind::k271001, {}, 7)),
        ctx(console, card, kestrel::RunOptions{}, &console.virtualClock()) {
    ctx.dataBuffer = datafile::DataBuffer::AllocateBuffer();
    kestrel::SetChipIndex(ctx, chipio::Chip271001);
    ctx.card.CardIdle();
    for (std::int32_t i = 0; i < 0x20000; ++i)
      ctx.buffer().PutBufferByte(i, data[static_cast<std::size_t>(i)]);
    ctx.CommandCode = 20;
    kestrel::testing::ArrivingKeyboard& keys = console.keyboard();
    keys.type("\r\r\r1");
    keys.arriveWhen([this] { return console.Screen().Cell(14, 32).ch == '1'; }, textui::keys::kEsc);
  }
  kestrel::testing::ChipTestConsole console{true};
  cardsim::EmulatedCard card;
  kestrel::KestrelContext ctx;
};

void BM_Q19progWrite271001(benchmark::State& state) {
  const std::vector<std::uint8_t> data = kestrel::testing::RandomImage(chipio::Chip271001, 3);
  const DataFile data271001(data, 0x20000);
  const std::string& file = data271001.path;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  double q19progMs = 0;
  double kestrelMs = 0;
  for (auto _ : state) {
    const std::vector<std::string_view> args = {"write",      "-c",     "271001",  file,
                                                "--card=emu", "--fast", "--seed=7"};
    double start = CpuMs();
    const int status = q19prog::RunProgram(args, {0, 1, quiet, quiet, false});
    q19progMs += CpuMs() - start;
    if (status != 0) state.SkipWithError("q19prog failed");

    KestrelOnCard rig(data);
    start = CpuMs();
    kestrel::WriteChip(rig.ctx);
    kestrelMs += CpuMs() - start;
  }
  std::fclose(quiet);
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "q19prog_write_cpu",
                                   .what = "CPU time of a 271001 written and verified by q19prog --fast, ms",
                                   .value = q19progMs / n,
                                   .reference = kestrelMs / n,
                                   .against = "kestrel's write",
                                   .goal = 1.0});
  std::printf("q19prog_write_cpu: %.1f ms against %.1f ms, ratio %.3f\n", q19progMs / n, kestrelMs / n,
              kestrelMs > 0 ? q19progMs / kestrelMs : 0.0);
}
BENCHMARK(BM_Q19progWrite271001)->Unit(benchmark::kMillisecond)->Iterations(2);

// Times the write phase of a job.
class PhaseTimer final : public q19prog::JobWatch {
 public:
  void BeginPhase(std::string_view what, std::int32_t) override {
    writing_ = what == "writing";
    if (writing_) start_ = std::chrono::steady_clock::now();
  }
  void EndPhase() override {
    if (writing_)
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    writing_ = false;
  }
  double ms = 0;

 private:
  bool writing_ = false;
  std::chrono::steady_clock::time_point start_{};
};

void BM_Q19prog4KiBOf27512InRealTime(benchmark::State& state) {
  const std::vector<std::uint8_t> data = kestrel::testing::RandomImage(5, 2);
  const DataFile data4KiB(data, 0x1000);
  const std::string& file = data4KiB.path;
  double writeMs = 0;
  double jobMs = 0;
  double pulseMs = 0;
  for (auto _ : state) {
    portio::SteadyClock clock;
    cardsim::EmulatedCard card(clock, cardsim::Chip(cardsim::ChipKind::k27512, {}, 1));
    PhaseTimer timer;
    chipio::CardPorts ports(card, clock, timer);
    const std::vector<std::string_view> args = {"write", "-c", "27512", file};
    const q19prog::ParsedOptions parsed = q19prog::ParseOptions(args);
    const auto start = std::chrono::steady_clock::now();
    const q19prog::JobResult result = q19prog::RunJob(parsed.options, &ports, timer);
    jobMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (result.status != 0) state.SkipWithError("the write failed");
    writeMs += timer.ms;
    for (const cardsim::PulseRecord& pulse : card.Pulses())
      pulseMs += static_cast<double>(pulse.widthMicros) / 1000;
  }
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "q19prog_real_time",
                                   .what = "4 KiB of a 27512 written by q19prog in real time, ms",
                                   .value = writeMs / n,
                                   .reference = pulseMs / n,
                                   .against = "sum of pulse widths",
                                   .goal = 1.01});
  std::printf(
      "q19prog_real_time: the write %.1f ms, the whole job %.1f ms (erased check and verify with it), "
      "against %.1f ms of pulses: ratios %.4f and %.4f\n",
      writeMs / n, jobMs / n, pulseMs / n, pulseMs > 0 ? writeMs / pulseMs : 0.0,
      pulseMs > 0 ? jobMs / pulseMs : 0.0);
}
BENCHMARK(BM_Q19prog4KiBOf27512InRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
