// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog against what it is held to:
//   q19prog_write_cpu  a whole 271001 written and verified by q19prog with --fast (the whole
//                      program: options, file, emulated card, erased check, write, verify),
//                      against kestrel's "2. Write data to EPROM" of the same data with its
//                      comparison's first pass, in the same run; CPU time.
//   q19prog_real_time  4 KiB of a 27512 written by q19prog on the real clock: the write, from
//                      its first pulse's byte to the card idled, against the sum of the pulse
//                      widths the emulator saw.
//   kept_write         the same 271001 written with the chip image kept (--socket=KIND:IMAGE,
//                      a new image each time) against the write without one; CPU time.
//   real_time_cpu      the whole job of that 4 KiB write on the real clock: its processor time
//                      against its wall time (the delays sleep for most of their time).
//   pulse_error_us     the same write: the pulse whose width is furthest from the whole
//                      milliseconds it was given, against 20 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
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
      : card(console.VirtualClock(), cardsim::Chip(cardsim::ChipKind::k271001, {}, 7)),
        ctx(console, card, kestrel::RunOptions{}, &console.VirtualClock()) {
    ctx.dataBuffer = datafile::DataBuffer::AllocateBuffer();
    kestrel::SetChipIndex(ctx, chipio::Chip271001);
    ctx.card.CardIdle();
    for (std::int32_t i = 0; i < 0x20000; ++i)
      ctx.Buffer().PutBufferByte(i, data[static_cast<std::size_t>(i)]);
    ctx.CommandCode = 20;
    kestrel::testing::ArrivingKeyboard& keys = console.Keyboard();
    keys.Type("\r\r\r1");
    keys.ArriveWhen([this] { return console.Screen().Cell(14, 32).ch == '1'; }, textui::keys::kEsc);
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

void BM_KeptAgainstUnkeptWrite271001(benchmark::State& state) {
  const std::vector<std::uint8_t> data = kestrel::testing::RandomImage(chipio::Chip271001, 3);
  const DataFile data271001(data, 0x20000);
  const std::string image = (data271001.folder / "chip.bin").string();
  const std::string socket = "--socket=271001:" + image;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  double keptMs = 0;
  double unkeptMs = 0;
  for (auto _ : state) {
    std::vector<std::string_view> args = {"write", "-c", "271001", data271001.path, "--card=emu", "--fast", "--seed=7"};
    double start = CpuMs();
    if (q19prog::RunProgram(args, {0, 1, quiet, quiet, false}) != 0) state.SkipWithError("the unkept write failed");
    unkeptMs += CpuMs() - start;

    std::filesystem::remove(image);  // an erased chip each time
    args.push_back(socket);
    start = CpuMs();
    if (q19prog::RunProgram(args, {0, 1, quiet, quiet, false}) != 0) state.SkipWithError("the kept write failed");
    keptMs += CpuMs() - start;
  }
  std::fclose(quiet);
  // What the image holds is what was written.
  std::ifstream kept(image, std::ios::binary);
  if (std::vector<char>(std::istreambuf_iterator<char>(kept), {}) != std::vector<char>(data.begin(), data.end()))
    state.SkipWithError("the kept image differs from the data written");
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = "kept_write",
                                   .what = "CPU time of a 271001 written by q19prog --fast with its image kept, ms",
                                   .value = keptMs / n,
                                   .reference = unkeptMs / n,
                                   .against = "the same write unkept",
                                   .goal = 1.1});
  std::printf("kept_write: %.1f ms against %.1f ms, ratio %.3f\n", keptMs / n, unkeptMs / n,
              unkeptMs > 0 ? keptMs / unkeptMs : 0.0);
}
BENCHMARK(BM_KeptAgainstUnkeptWrite271001)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// One write of 4 KiB of a 27512 by q19prog's job on the real clock, measured every way the
// figures below need; it runs once, for all of them.
struct RealTimeWrite {
  double writeMs = 0;      // the write phase, elapsed
  double jobMs = 0;        // the whole job, elapsed
  double jobCpuMs = 0;     // the whole job, processor time
  double pulseMs = 0;      // sum of the pulse widths the emulator saw
  double worstErrorUs = 0; // the pulse furthest from its whole milliseconds
  std::size_t pulses = 0;
  std::size_t over20Us = 0;  // pulses more than 20 us from their width
  bool ok = false;
};

RealTimeWrite WriteInRealTime() {
  const std::vector<std::uint8_t> data = kestrel::testing::RandomImage(5, 2);
  const DataFile data4KiB(data, 0x1000);
  RealTimeWrite run;
  portio::SteadyClock clock;
  cardsim::EmulatedCard card(clock, cardsim::Chip(cardsim::ChipKind::k27512, {}, 1));
  card.KeepPulses();
  PhaseTimer timer;
  chipio::CardPorts ports(card, clock, timer);
  const std::vector<std::string_view> args = {"write", "-c", "27512", data4KiB.path};
  const q19prog::ParsedOptions parsed = q19prog::ParseOptions(args);
  const double cpuStart = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  const q19prog::JobResult result = q19prog::RunJob(parsed.options, &ports, timer);
  run.jobMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.jobCpuMs = CpuMs() - cpuStart;
  run.ok = result.status == 0;
  run.writeMs = timer.ms;
  for (const cardsim::PulseRecord& pulse : card.Pulses()) {
    run.pulseMs += static_cast<double>(pulse.widthMicros) / 1000;
    const std::int64_t given = std::max<std::int64_t>(1000, (pulse.widthMicros + 500) / 1000 * 1000);
    const auto error = static_cast<double>(std::abs(pulse.widthMicros - given));
    run.worstErrorUs = std::max(run.worstErrorUs, error);
    run.over20Us += error > 20;
  }
  run.pulses = card.Pulses().size();
  return run;
}

const RealTimeWrite& TheRealTimeWrite() {
  static const RealTimeWrite run = WriteInRealTime();
  return run;
}

void BM_Q19prog4KiBOf27512InRealTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TheRealTimeWrite());
  const RealTimeWrite& run = TheRealTimeWrite();
  if (!run.ok) state.SkipWithError("the write failed");
  q19::bench::ReportFigure(state, {.key = "q19prog_real_time",
                                   .what = "4 KiB of a 27512 written by q19prog in real time, ms",
                                   .value = run.writeMs,
                                   .reference = run.pulseMs,
                                   .against = "sum of pulse widths",
                                   .goal = 1.01});
  std::printf(
      "q19prog_real_time: the write %.1f ms, the whole job %.1f ms (erased check and verify with it), "
      "against %.1f ms of pulses: ratios %.4f and %.4f\n",
      run.writeMs, run.jobMs, run.pulseMs, run.pulseMs > 0 ? run.writeMs / run.pulseMs : 0.0,
      run.pulseMs > 0 ? run.jobMs / run.pulseMs : 0.0);
}
BENCHMARK(BM_Q19prog4KiBOf27512InRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RealTimeWriteCpu(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TheRealTimeWrite());
  const RealTimeWrite& run = TheRealTimeWrite();
  if (!run.ok) state.SkipWithError("the write failed");
  q19::bench::ReportFigure(state, {.key = "real_time_cpu",
                                   .what = "processor time of a 4 KiB real-time write by q19prog, ms",
                                   .value = run.jobCpuMs,
                                   .reference = run.jobMs,
                                   .against = "its wall time",
                                   .goal = 0.3});
  std::printf("real_time_cpu: %.1f ms of processor time in %.1f ms, ratio %.3f\n", run.jobCpuMs, run.jobMs,
              run.jobMs > 0 ? run.jobCpuMs / run.jobMs : 0.0);
}
BENCHMARK(BM_RealTimeWriteCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WorstPulseError(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TheRealTimeWrite());
  const RealTimeWrite& run = TheRealTimeWrite();
  if (!run.ok || run.pulses == 0) state.SkipWithError("the write failed");
  q19::bench::ReportFigure(state, {.key = "pulse_error_us",
                                   .what = "worst pulse of a 4 KiB real-time write, us from its width",
                                   .value = run.worstErrorUs,
                                   .reference = 20,
                                   .against = "20 us",
                                   .goal = 1});
  std::printf("pulse_error_us: %.0f us at worst over %zu pulses, %zu of them more than 20 us off\n",
              run.worstErrorUs, run.pulses, run.over20Us);
}
BENCHMARK(BM_WorstPulseError)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
