// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX save and load of the whole 128 KiB buffer: kestrel's writer and reader against
// srec_cat converting the same data (binary to HEX and back), side by side in one run. The
// figure hex_save_load is kestrel's time as a share of srec_cat's (the goal is below 0.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/report_figure.h"
#include "datafile/data_buffer.h"
#include "datafile/data_file.h"
#include "datafile/intel_hex_reader.h"
#include "datafile/intel_hex_writer.h"

// Times saving and loading Intel HEX text, once with in-process calls and once with spawned
// srec_cat processes, on the same generated bytes. The first call of TheFiles makes a temporary
// folder and the binary file, and later calls share those paths. Each load benchmark first writes
// the HEX file it reads, so it can run alone under a filter. The combined benchmark times both
// sides in turn and reports the averages, and main removes the folder after the last benchmark.
extern char** environ;

namespace {

using namespace q19::datafile;

// The files of this run, in a folder of its own.
struct Files {
  // Must stay the first member: the paths below are built from it, and members are initialized in
  // declaration order. The process id keeps simultaneous runs apart.
  std::string folder = (std::filesystem::temp_directory_path() / ("kestrel-hex-bench-" + std::to_string(::getpid()))).string();
  std::string binary = folder + "/data.bin";
  std::string kestrelHex = folder + "/kestrel.hex";
  std::string peerHex = folder + "/peer.hex";
  std::string peerBinary = folder + "/peer.bin";
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    std::filesystem::create_directories(f.folder);
    std::string bytes(BufferSize, '\0');
    // The second term keeps the data from repeating every 256 bytes: i = 0 gives 0, while i = 256
    // gives 1792 + 1, which is 1 in the low byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a reader or srec_cat opens the file.
    std::ofstream(f.binary, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return f;
  }();
  return files;
}

std::unique_ptr<DataBuffer> LoadBinary(const std::string& name) {
  auto buffer = DataBuffer::AllocateBuffer();
  std::ifstream(name, std::ios::binary).read(reinterpret_cast<char*>(buffer->Bytes().data()), BufferSize);
  return buffer;
}

bool KestrelSave(const DataBuffer& buffer, const std::string& name) {
  int error = 0;
  DataFile file = DataFile::Create(name, error);
  FileTextSink sink(file);
  HexWriter writer(sink);
  // The order matters: nothing is written unless the file opened, and the sink is flushed before
  // the file closes. A failure at any step makes the save false.
  return file.IsOpen() && writer.WriteRecords(buffer, 0, BufferSize) && sink.Flush() && file.Close();
}

bool KestrelLoad(const std::string& name, DataBuffer& buffer) {
  int error = 0;
  DataFile file = DataFile::OpenForReading(name, error);
  TextLineReader text(file, LongestHexRecord);
  return file.IsOpen() && LoadHexRecords(text, {0, 0, BufferSize}, buffer) == HexLoadOutcome::Loaded;
}

// srec_cat with `arguments`, started directly (no shell), its messages thrown away.
bool SrecCat(std::vector<std::string> arguments) {
  // Inserted before any pointer is taken, because the insertion moves the strings and would leave
  // earlier data() pointers dangling.
  arguments.insert(arguments.begin(), "srec_cat");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 2 is redirected; standard output stays the benchmark's own.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "srec_cat", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The pid is used only if the spawn succeeded. Waiting here puts the child's whole life,
  // start-up included, inside the caller's timing; a signal or nonzero exit counts as failure.
  return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PeerSave() { return SrecCat({TheFiles().binary, "-binary", "-o", TheFiles().peerHex, "-intel", "-address-length=3", "-crlf"}); }
bool PeerLoad() { return SrecCat({TheFiles().peerHex, "-intel", "-o", TheFiles().peerBinary, "-binary"}); }

void BM_KestrelSaveHex(benchmark::State& state) {
  const auto buffer = LoadBinary(TheFiles().binary);
  for (auto _ : state) {
    if (!KestrelSave(*buffer, TheFiles().kestrelHex)) state.SkipWithError("save failed");
  }
  // Counts the binary bytes, not the longer HEX text, so the save and load rates compare directly.
  state.SetBytesProcessed(state.iterations() * BufferSize);
}

void BM_KestrelLoadHex(benchmark::State& state) {
  const auto buffer = LoadBinary(TheFiles().binary);
  KestrelSave(*buffer, TheFiles().kestrelHex);
  auto loaded = DataBuffer::AllocateBuffer();
  for (auto _ : state) {
    if (!KestrelLoad(TheFiles().kestrelHex, *loaded)) state.SkipWithError("load failed");
  }
  // Checked once after the loop, so the comparison costs no measured time; it sees the result of
  // the last load.
  if (!std::equal(loaded->Bytes().begin(), loaded->Bytes().end(), buffer->Bytes().begin())) {
    state.SkipWithError("the bytes loaded differ");
  }
  state.SetBytesProcessed(state.iterations() * BufferSize);
}

void BM_SrecCatSaveHex(benchmark::State& state) {
  for (auto _ : state) {
    if (!PeerSave()) state.SkipWithError("srec_cat failed (is it installed?)");
  }
  state.SetBytesProcessed(state.iterations() * BufferSize);
}

void BM_SrecCatLoadHex(benchmark::State& state) {
  PeerSave();
  for (auto _ : state) {
    if (!PeerLoad()) state.SkipWithError("srec_cat failed (is it installed?)");
  }
  state.SetBytesProcessed(state.iterations() * BufferSize);
}

// Both programs' save and load in every iteration, each timed on its own.
void BM_HexSaveLoadAgainstSrecCat(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto buffer = LoadBinary(TheFiles().binary);
  auto loaded = DataBuffer::AllocateBuffer();
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto start = Clock::now();
    // The load reads the file just saved, and is skipped if the save failed.
    const bool kestrelOk = KestrelSave(*buffer, TheFiles().kestrelHex) && KestrelLoad(TheFiles().kestrelHex, *loaded);
    const auto middle = Clock::now();
    const bool peerOk = PeerSave() && PeerLoad();
    theirs += Clock::now() - middle;
    ours += middle - start;
    // When both sides fail, the message names kestrel.
    if (!kestrelOk || !peerOk) state.SkipWithError(kestrelOk ? "srec_cat failed (is it installed?)" : "kestrel failed");
  }
  const auto ms = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  q19::bench::ReportFigure(state, {.key = "hex_save_load",
                                   .what = "Intel HEX save and load of 128 KiB, ms",
                                   .value = ms(ours),
                                   .reference = ms(theirs),
                                   .against = "srec_cat",
                                   .goal = 0.5});
}

// Wall time is needed because srec_cat works in a child process, whose processor time is not
// counted as this one's.
BENCHMARK(BM_HexSaveLoadAgainstSrecCat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KestrelSaveHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SrecCatSaveHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KestrelLoadHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SrecCatLoadHex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // With the error code, a failed removal does not throw. If a filter matched no benchmark,
  // TheFiles creates the folder here just before it is removed.
  std::filesystem::remove_all(TheFiles().folder, ignored);
  return 0;
}
