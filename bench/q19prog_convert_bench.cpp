// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog convert of a 128 KiB image, Intel HEX to S-records and back, as a user runs it
// (two whole processes), against srec_cat doing the same two conversions in the same run.
// The figure convert_hex_srec is q19prog's time as a share of srec_cat's (goal: 0.3): the
// CPU time of the whole processes, start-up included. Their elapsed time is shown beside it;
// it also holds the wait for the disk that q19prog's output takes (it is flushed before it
// gets its name) and srec_cat's does not, and on a shared machine the other programs' load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench/report_figure.h"
#include "bench/spawn_process.h"
#include "datafile/data_image.h"
#include "datafile/file_format_lines.h"
#include "datafile/image_hex_writer.h"

extern char** environ;

namespace {

// The files of this run, in a folder of its own.
struct Files {
  std::string folder =
      (std::filesystem::temp_directory_path() / ("q19prog-convert-bench-" + std::to_string(::getpid())))
          .string();
  std::string hex = folder + "/data.hex";
  std::string ourSrec = folder + "/ours.srec";
  std::string ourHex = folder + "/ours.hex";
  std::string peerSrec = folder + "/peer.srec";
  std::string peerHex = folder + "/peer.hex";
};

// Runs `arguments` directly (no shell), its messages thrown away; true on status 0. The
// process's CPU time (user and system) is added to `cpu`.
bool Spawn(std::vector<std::string> arguments, double* cpu = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  if (rc != 0 || ::wait4(pid, &status, 0, &usage) != pid) return false;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  if (cpu != nullptr) *cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    std::filesystem::create_directories(f.folder);
    std::string bytes(0x20000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    // The HEX file as linkers write it: 16-byte records, an 04 record at 64 KiB.
    q19::datafile::DataImage image;
    image.Put(0, bytes);
    std::string text;
    q19::datafile::StringSink sink(text);
    q19::datafile::WriteIntelHex(image, {}, sink);
    std::ofstream(f.hex, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return f;
  }();
  return files;
}

bool Ours(double* cpu = nullptr) {
  const Files& f = TheFiles();
  return Spawn({Q19PROG_PATH, "convert", f.hex, f.ourSrec}, cpu) &&
         Spawn({Q19PROG_PATH, "convert", f.ourSrec, f.ourHex}, cpu);
}

bool Peer(double* cpu = nullptr) {
  const Files& f = TheFiles();
  return Spawn({"srec_cat", f.hex, "-intel", "-o", f.peerSrec, "-motorola"}, cpu) &&
         Spawn({"srec_cat", f.peerSrec, "-motorola", "-o", f.peerHex, "-intel", "-obs=16"}, cpu);
}

void BM_Q19progConvert(benchmark::State& state) {
  for (auto _ : state) {
    if (!Ours()) state.SkipWithError("q19prog convert failed");
  }
}

void BM_SrecCatConvert(benchmark::State& state) {
  for (auto _ : state) {
    if (!Peer()) state.SkipWithError("srec_cat failed (is srecord installed?)");
  }
}

// Both programs' two conversions in every iteration, each timed on its own.
void BM_ConvertAgainstSrecCat(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  double oursCpu = 0, theirsCpu = 0;  // seconds
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool oursOk = Ours(&oursCpu);
    const auto middle = Clock::now();
    const bool peerOk = Peer(&theirsCpu);
    theirs += Clock::now() - middle;
    ours += middle - start;
    if (!oursOk || !peerOk)
      state.SkipWithError(oursOk ? "srec_cat failed (is srecord installed?)" : "q19prog failed");
  }
  // The same data both ways: the HEX that comes back is the HEX that went in.
  std::ifstream in(TheFiles().hex, std::ios::binary), back(TheFiles().ourHex, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(in), {}) !=
      std::string(std::istreambuf_iterator<char>(back), {})) {
    state.SkipWithError("the HEX file that q19prog gives back differs from the one it was given");
  }
  const auto iterations = static_cast<double>(state.iterations());
  const auto ms = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / iterations;
  };
  q19::bench::ReportFigure(state, {.key = "convert_hex_srec",
                                   .what = "q19prog convert of 128 KiB HEX -> S-records -> HEX, CPU ms",
                                   .value = oursCpu * 1000 / iterations,
                                   .reference = theirsCpu * 1000 / iterations,
                                   .against = "srec_cat",
                                   .goal = 0.3});
  state.counters["elapsed"] = ms(ours);
  state.counters["elapsed_reference"] = ms(theirs);
}

// A HEX file of `size` bytes of data as linkers write it, made once.
std::string HexOfSize(std::size_t size) {
  const std::string path = TheFiles().folder + "/data-" + std::to_string(size) + ".hex";
  if (std::filesystem::exists(path)) return path;
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 509 + (i >> 16));
  q19::datafile::DataImage image;
  image.Put(0, bytes);
  std::string text;
  q19::datafile::StringSink sink(text);
  q19::datafile::WriteIntelHex(image, {}, sink);
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

// The files of one size's conversions, their names from the size: a conversion of 8 KiB
// that replaced the 16 MiB output of the benchmark before would pay for freeing it.
struct SizedFiles {
  explicit SizedFiles(std::size_t size)
      : hex(HexOfSize(size)),
        ourSrec(Named("ours", size, "srec")),
        ourHex(Named("ours", size, "hex")),
        peerSrec(Named("peer", size, "srec")),
        peerHex(Named("peer", size, "hex")) {}
  std::string hex, ourSrec, ourHex, peerSrec, peerHex;

 private:
  static std::string Named(const char* whose, std::size_t size, const char* extension) {
    return TheFiles().folder + "/" + whose + "-" + std::to_string(size) + "." + extension;
  }
};

// Both programs' HEX -> S-records -> HEX of one size, each a pair of whole processes: the
// larger peak of its two.
struct PairRun {
  double peakKiB = 0;
  bool ok = true;
  void Add(const q19::bench::ProcessRun& run) {
    peakKiB = std::max(peakKiB, run.peakKiB);
    ok = ok && run.ok;
  }
};

void ConvertBoth(std::size_t size, PairRun& ours, PairRun& theirs) {
  const SizedFiles f(size);
  ours.Add(q19::bench::SpawnProcess({Q19PROG_PATH, "convert", f.hex, f.ourSrec}));
  ours.Add(q19::bench::SpawnProcess({Q19PROG_PATH, "convert", f.ourSrec, f.ourHex}));
  theirs.Add(q19::bench::SpawnProcess({"srec_cat", f.hex, "-intel", "-o", f.peerSrec, "-motorola"}));
  theirs.Add(q19::bench::SpawnProcess({"srec_cat", f.peerSrec, "-motorola", "-o", f.peerHex, "-intel", "-obs=16"}));
}

// convert_memory_*: the peak memory of the conversion at one size against srec_cat's.
void BM_ConvertMemory(benchmark::State& state, std::size_t size, const char* key, const char* what) {
  PairRun ours, theirs;
  for (auto _ : state) {
    PairRun oursOnce, theirsOnce;
    ConvertBoth(size, oursOnce, theirsOnce);
    if (!oursOnce.ok || !theirsOnce.ok) state.SkipWithError("a conversion failed (is srecord installed?)");
    ours.peakKiB = std::max(ours.peakKiB, oursOnce.peakKiB);
    theirs.peakKiB = std::max(theirs.peakKiB, theirsOnce.peakKiB);
  }
  q19::bench::ReportFigure(state, {.key = key, .what = what, .value = ours.peakKiB / 1024,
                                   .reference = theirs.peakKiB / 1024, .against = "srec_cat", .goal = 1});
  std::printf("%s: %.1f MiB against %.1f MiB\n", key, ours.peakKiB / 1024, theirs.peakKiB / 1024);
}

// convert_cpu_*: the processor time of the conversion at one size against srec_cat's, each
// program started by this one as convert_hex_srec starts them: the peak memory needs the
// small starter in between, the time does not, and the starter's own start just before the
// program's would be counted as the program's.
void BM_ConvertCpu(benchmark::State& state, std::size_t size, const char* key, const char* what) {
  const SizedFiles f(size);
  double ours = 0, theirs = 0;
  bool ok = true;
  for (auto _ : state) {
    ok = ok && Spawn({Q19PROG_PATH, "convert", f.hex, f.ourSrec}, &ours) &&
         Spawn({Q19PROG_PATH, "convert", f.ourSrec, f.ourHex}, &ours) &&
         Spawn({"srec_cat", f.hex, "-intel", "-o", f.peerSrec, "-motorola"}, &theirs) &&
         Spawn({"srec_cat", f.peerSrec, "-motorola", "-o", f.peerHex, "-intel", "-obs=16"}, &theirs);
  }
  if (!ok) state.SkipWithError("a conversion failed (is srecord installed?)");
  const auto n = static_cast<double>(state.iterations());
  q19::bench::ReportFigure(state, {.key = key, .what = what, .value = ours * 1000 / n,
                                   .reference = theirs * 1000 / n, .against = "srec_cat", .goal = 0.3});
  std::printf("%s: %.2f ms against %.2f ms\n", key, ours * 1000 / n, theirs * 1000 / n);
}

// A HEX file of scattered one-byte records, one in each 256-byte page, an 04 record at each
// 64 KiB, at most `size` bytes of text, made once: each record makes a chunk of its own, the
// most a data file's text can cost in the store per byte.
std::string ScatteredHex(std::size_t size) {
  const std::string path = TheFiles().folder + "/scattered-" + std::to_string(size) + ".hex";
  if (std::filesystem::exists(path)) return path;
  std::string text;
  text.reserve(size);
  q19::datafile::RecordText line;
  const auto record = [&](std::uint16_t offset, std::uint8_t type, std::initializer_list<std::uint8_t> data) {
    line.Start(":");
    line.Byte(static_cast<std::uint8_t>(data.size()));
    line.Number(offset, 2);
    line.Byte(type);
    line.Bytes({data.begin(), data.size()});
    text += line.Finish(static_cast<std::uint8_t>(-line.Sum()), false);
  };
  const std::size_t end = std::string_view(":00000001FF\n").size();
  for (std::uint32_t page = 0;; ++page) {
    const bool block = page % 256 == 0;
    if (text.size() + 14 + (block ? 16 : 0) + end > size) break;
    if (block) record(0, 4, {static_cast<std::uint8_t>(page >> 16), static_cast<std::uint8_t>(page >> 8)});
    record(static_cast<std::uint16_t>((page & 0xFF) << 8 | (page * 7 & 0xFF)), 0, {static_cast<std::uint8_t>(page * 31 + 5)});
  }
  record(0, 1, {});
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

// scattered_memory: the peak memory of q19prog sum of 64 MiB of scattered records against
// the file's size.
void BM_ScatteredMemory(benchmark::State& state) {
  constexpr std::size_t kSize = 64 << 20;
  const std::string hex = ScatteredHex(kSize);
  double peakKiB = 0;
  for (auto _ : state) {
    const q19::bench::ProcessRun run =
        q19::bench::SpawnProcess({Q19PROG_PATH, "sum", hex}, "/dev/null", Q19_MEASURE_PATH, "/dev/null");
    if (!run.ok) state.SkipWithError("q19prog sum failed");
    peakKiB = std::max(peakKiB, run.peakKiB);
  }
  const double fileMiB = static_cast<double>(std::filesystem::file_size(hex)) / (1 << 20);
  q19::bench::ReportFigure(state, {.key = "scattered_memory",
                                   .what = "peak memory of q19prog sum, 64 MiB HEX of one byte per 256, MiB",
                                   .value = peakKiB / 1024,
                                   .reference = fileMiB,
                                   .against = "the file's size",
                                   .goal = 3});
  std::printf("scattered_memory: %.1f MiB for a file of %.1f MiB\n", peakKiB / 1024, fileMiB);
}

BENCHMARK(BM_ConvertAgainstSrecCat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertMemory, 8KiB, 0x2000, "convert_memory_8k",
                  "peak memory of q19prog convert, 8 KiB HEX -> S-records -> HEX, MiB")
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertMemory, 1MiB, 0x100000, "convert_memory_1m",
                  "peak memory of q19prog convert, 1 MiB HEX -> S-records -> HEX, MiB")
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertMemory, 16MiB, 0x1000000, "convert_memory_16m",
                  "peak memory of q19prog convert, 16 MiB HEX -> S-records -> HEX, MiB")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertCpu, 8KiB, 0x2000, "convert_cpu_8k",
                  "q19prog convert of 8 KiB HEX -> S-records -> HEX, CPU ms")
    ->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertCpu, 16MiB, 0x1000000, "convert_cpu_16m",
                  "q19prog convert of 16 MiB HEX -> S-records -> HEX, CPU ms")
    ->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatteredMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q19progConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SrecCatConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(TheFiles().folder, ignored);
  return 0;
}
