// SPDX-License-Identifier: GPL-3.0-or-later
// A BDF font converted to PSF, whole process each time: q19font against bdf2psf (Debian
// bdf2psf) doing the same conversion in the same run, to the 256 glyphs of code page 866,
// each measured by the processor time of its process.
// The BDF is a Unicode 8 x 16 terminal font: the glyphs of console-setup-linux's 8 x 16
// console fonts, each code point once. The figure bdf_to_psf is q19font's time as a share
// of bdf2psf's (the goal is at most 0.1).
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
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/report_figure.h"
#include "charset/cp866.h"
#include "q19font/bdf.h"
#include "q19font/gzip.h"
#include "q19font/psf.h"

extern char** environ;

namespace {

using namespace q19::font;

struct Files {
  std::string folder = (std::filesystem::temp_directory_path() / ("q19font-bench-" + std::to_string(::getpid()))).string();
  std::string bdf = folder + "/terminal.bdf";
  std::string symbols = folder + "/cp866.set";  // the code page's characters, for bdf2psf
  std::string equivalents = folder + "/none.equivalents";
  std::string ours = folder + "/q19font.psf";
  std::string theirs = folder + "/bdf2psf.psf";
  std::size_t glyphs = 0;
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every code point of the 8 x 16 console fonts with a Unicode table, its first glyph.
BdfFont TerminalFont() {
  std::map<char32_t, std::vector<std::uint8_t>> glyphs;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/consolefonts")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with("16.psf.gz")) continue;
    const auto bytes = Gunzip(ReadAll(entry.path()), 1 << 24).bytes;
    const PsfParse psf = bytes ? ParsePsf(*bytes) : PsfParse{};
    if (!psf.font || !psf.font->table || psf.font->width != 8 || psf.font->height != 16) continue;
    for (std::size_t g = 0; g < psf.font->count; ++g)
      for (char32_t c : (*psf.font->table)[g].singles)
        glyphs.try_emplace(c, psf.font->Glyph(g), psf.font->Glyph(g) + 16);
  }
  BdfFont font;
  font.name = "-Q19-Terminal-Medium-R-Normal--16-160-75-75-C-80-ISO10646-1";
  font.box = {8, 16, 0, -4};
  font.ascent = 12;
  font.descent = 4;
  font.registry = "ISO10646";
  font.encoding = "1";
  for (const auto& [c, rows] : glyphs) {
    BdfGlyph g;
    g.name = "U+" + std::to_string(static_cast<unsigned long>(c));
    g.encoding = static_cast<long>(c);
    g.advance = 8;
    g.box = font.box;
    g.rows = rows;
    font.glyphs.push_back(std::move(g));
  }
  return font;
}

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    std::filesystem::create_directories(f.folder);
    const BdfFont font = TerminalFont();
    f.glyphs = font.glyphs.size();
    std::ofstream(f.bdf, std::ios::binary) << EncodeBdf(font);
    std::ofstream symbols(f.symbols);
    for (int code = 0; code < 256; ++code) {
      char line[16];
      std::snprintf(line, sizeof line, "U+%04X\n", static_cast<unsigned>(q19::charset::ToUnicode(static_cast<std::uint8_t>(code))));
      symbols << line;
    }
    std::ofstream(f.equivalents) << "";
    return f;
  }();
  return files;
}

// A program started directly (no shell), its messages thrown away: the processor time of the
// whole process (user and system, start-up included), or nothing when it does not exit 0.
// Processor time, not the clock: on a shared machine a short process may wait milliseconds
// for a processor, which says nothing about the program.
std::optional<std::chrono::microseconds> Run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (rc != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  const auto us = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
  return std::chrono::duration_cast<std::chrono::microseconds>(us(usage.ru_utime) + us(usage.ru_stime));
}

auto Ours() { return Run({Q19FONT_PATH, "convert", TheFiles().bdf, "-o", TheFiles().ours, "--force"}); }
auto Theirs() {
  return Run({"/usr/bin/bdf2psf", "--fb", TheFiles().bdf, TheFiles().equivalents, TheFiles().symbols, "256",
              TheFiles().theirs});
}

double MedianMs(std::vector<std::chrono::microseconds> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return std::chrono::duration<double, std::milli>(times[times.size() / 2]).count();
}

// Both conversions in every iteration, each measured on its own; the figure takes the medians.
void BM_BdfToPsfAgainstBdf2psf(benchmark::State& state) {
  std::vector<std::chrono::microseconds> ours, theirs;
  for (auto _ : state) {
    const auto mine = Ours();
    const auto peer = Theirs();
    if (!mine || !peer) {
      state.SkipWithError(mine ? "bdf2psf failed (Debian bdf2psf)" : "q19font failed");
      break;
    }
    ours.push_back(*mine);
    theirs.push_back(*peer);
  }
  state.counters["glyphs"] = static_cast<double>(TheFiles().glyphs);
  q19::bench::ReportFigure(state, {.key = "bdf_to_psf",
                                   .what = "BDF font of " + std::to_string(TheFiles().glyphs) +
                                           " glyphs to PSF, ms of processor time",
                                   .value = MedianMs(ours),
                                   .reference = MedianMs(theirs),
                                   .against = "bdf2psf",
                                   .goal = 0.1});
}

BENCHMARK(BM_BdfToPsfAgainstBdf2psf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Unifont (57,086 glyphs, the BDF pcf2bdf makes of xfonts-unifont's PCF) and a 256-glyph
// console font (q19font's BDF of console-setup-linux's CyrSlav-Terminus16), each to a PSF of
// 256 glyphs, q19font and bdf2psf in turn: the processor time and the peak memory of each
// whole process.

struct PeerFiles {
  std::string unifont = TheFiles().folder + "/unifont.bdf";
  std::string unifontSet = TheFiles().folder + "/unifont-cp866.set";
  std::string console = TheFiles().folder + "/CyrSlav-Terminus16.bdf";
  std::string consoleSet = TheFiles().folder + "/console.set";
  bool ok = false;
};

const PeerFiles& ThePeerFiles() {
  static const PeerFiles files = [] {
    PeerFiles f;
    const auto made = Run({"/usr/bin/pcf2bdf", "-o", f.unifont, "/usr/share/fonts/X11/misc/unifont.pcf.gz"});
    const auto console = Run({Q19FONT_PATH, "convert", "/usr/share/consolefonts/CyrSlav-Terminus16.psf.gz", "-o", f.console,
                              "--force"});
    // bdf2psf's symbols: code page 866's characters for unifont, every ENCODING of the console font.
    std::ofstream(f.unifontSet) << ReadAll(TheFiles().symbols);
    std::ofstream set(f.consoleSet);
    const BdfParse parsed = ParseBdf(ReadAll(f.console));
    if (parsed.font)
      for (const BdfGlyph& g : parsed.font->glyphs)
        if (g.encoding >= 0x20) {
          char line[32];
          std::snprintf(line, sizeof line, "U+%04lX\n", g.encoding);
          set << line;
        }
    f.ok = made && console && parsed.font;
    return f;
  }();
  return files;
}

// The peak memory of a program in KiB, as GNU time tells it: the program is started by time,
// whose own few pages are all it inherits. (A process started from this one would count the
// benchmark's own pages from before its exec as its peak.)
std::optional<long> PeakKb(const std::vector<std::string>& arguments) {
  const std::string report = TheFiles().folder + "/peak.txt";
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report};
  timed.insert(timed.end(), arguments.begin(), arguments.end());
  if (!Run(timed)) return std::nullopt;
  try {
    return std::stol(ReadAll(report));
  } catch (...) {
    return std::nullopt;
  }
}

// Arguments: 0 unifont, 1 the console font; 0 processor time, 1 peak memory.
void BM_RealFontsAgainstBdf2psf(benchmark::State& state) {
  const PeerFiles& files = ThePeerFiles();
  if (!files.ok) {
    state.SkipWithError("no unifont BDF: install Debian packages xfonts-unifont and pcf2bdf");
    return;
  }
  const bool unifont = state.range(0) == 0, memory = state.range(1) == 1;
  std::vector<std::string> ours = {Q19FONT_PATH, "convert", unifont ? files.unifont : files.console, "-o",
                                   TheFiles().ours, "--force"};
  if (unifont) ours.push_back("--layout=cp866");
  const std::vector<std::string> theirs = {"/usr/bin/bdf2psf", "--fb", unifont ? files.unifont : files.console,
                                           TheFiles().equivalents, unifont ? files.unifontSet : files.consoleSet, "256",
                                           TheFiles().theirs};
  std::vector<double> mine, peer;
  for (auto _ : state) {
    // Each makes its target anew, as a first conversion does: replacing a file costs the
    // file system the old one's removal, which is no part of either program.
    // Peak MiB, or processor ms.
    const auto measure = [memory](const std::vector<std::string>& arguments) -> std::optional<double> {
      if (memory) {
        const auto kb = PeakKb(arguments);
        return kb ? std::optional<double>(static_cast<double>(*kb) / 1024) : std::nullopt;
      }
      const auto cpu = Run(arguments);
      return cpu ? std::optional<double>(std::chrono::duration<double, std::milli>(*cpu).count()) : std::nullopt;
    };
    std::filesystem::remove(TheFiles().ours);
    const auto a = measure(ours);
    std::filesystem::remove(TheFiles().theirs);
    const auto b = measure(theirs);
    if (!a || !b) {
      state.SkipWithError(a ? "bdf2psf failed (Debian bdf2psf)" : memory ? "q19font or /usr/bin/time failed (Debian time)" : "q19font failed");
      return;
    }
    mine.push_back(*a);
    peer.push_back(*b);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  const std::string font = unifont ? "unifont (57,086 glyphs)" : "a 256-glyph console font";
  q19::bench::ReportFigure(state, {.key = unifont ? (memory ? "unifont_to_psf_memory" : "unifont_to_psf")
                                                  : (memory ? "console_bdf_to_psf_memory" : "console_bdf_to_psf"),
                                   .what = "BDF of " + font + " to PSF, " + (memory ? "peak MiB" : "ms of processor time"),
                                   .value = median(mine),
                                   .reference = median(peer),
                                   .against = "bdf2psf",
                                   .goal = memory ? 1.0 : 0.1});
}

BENCHMARK(BM_RealFontsAgainstBdf2psf)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A missing peer fails the run with the package's name.
  if (::access("/usr/bin/bdf2psf", X_OK) != 0) {
    std::fprintf(stderr, "q19font_bench: /usr/bin/bdf2psf is missing: install Debian package bdf2psf\n");
    return 1;
  }
  if (TheFiles().glyphs < 1000) {
    std::fprintf(stderr, "q19font_bench: too few 8 x 16 console fonts: install Debian package console-setup-linux\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(TheFiles().folder, ignored);
  return 0;
}
