// SPDX-License-Identifier: GPL-3.0-or-later
// `q19prog batch` run in-process the way a user runs it: arguments, the answers on
// standard input, the emulated card on the virtual clock; the result lines, the logs, the
// chip images and the port trace read back.
#include "q19prog/batch_program.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cardsim/emulated_card.h"
#include "datafile/checksums.h"

namespace q19::q19prog {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDataBytes = 64;

std::string Text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  return all.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log's chip lines, cut into their fields.
std::vector<std::vector<std::string>> LogRows(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(Text(path))) {
    if (line.starts_with("#")) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

struct BatchRun {
  int status = -1;
  std::vector<std::string> err;  // the lines on standard error
};

class BatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/q19_batch_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    // Bytes without FF, so that every one takes pulses and a weak cell shows.
    for (std::size_t i = 0; i < kDataBytes; ++i) data_.push_back(static_cast<char>((i * 37 + 11) % 0xF0));
    std::ofstream(dir_ / "fw.bin", std::ios::binary) << data_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string In(const char* name) const { return (dir_ / name).string(); }
  std::string Socket() const { return "--socket=2764:" + In("chip-%03d.bin"); }

  // Pre: `input` fits in a pipe. `clock` null: a virtual one of the test's own.
  // `more`: the input stays open after `input`, as a terminal's does, until the run ends.
  BatchRun Batch(std::vector<std::string> args, const std::string& input, portio::Clock* clock = nullptr,
                 bool more = false) {
    std::vector<std::string> all = {"batch", "-c", "2764", In("fw.bin"), "--card=emu"};
    all.insert(all.end(), args.begin(), args.end());
    const std::vector<std::string_view> views(all.begin(), all.end());
    const ParsedOptions parsed = ParseOptions(views);
    EXPECT_EQ(parsed.error, "");
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    if (!more) ::close(fds[1]);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = ::open_memstream(&text, &size);
    portio::VirtualClock own;
    BatchRun run;
    run.status = RunBatchProgram(parsed.options, {fds[0], 1, err, stdout, false}, clock ? *clock : own);
    std::fclose(err);
    run.err = Lines(std::string(text, size));
    std::free(text);
    ::close(fds[0]);
    if (more) ::close(fds[1]);
    return run;
  }

  // What chip `number` holds where the data goes.
  std::string ChipData(unsigned number) const {
    char name[32];
    std::snprintf(name, sizeof name, "chip-%03u.bin", number);
    return Text(dir_ / name).substr(0, kDataBytes);
  }

  fs::path dir_;
  std::string data_;
};

std::string Checksums(const std::string& bytes) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const datafile::Checksums sums = datafile::ChecksumsOf({begin, bytes.size()});
  char text[64];
  std::snprintf(text, sizeof text, "0x%08X 0x%04X", static_cast<unsigned>(sums.crc32),
                static_cast<unsigned>(sums.sum16));
  return text;
}

TEST_F(BatchProgramTest, ThreeErasedChipsAreProgrammedVerifiedAndLogged) {
  const BatchRun run = Batch({Socket(), "--log=" + In("run.log"), "--json-log=" + In("run.jsonl")}, "\n\n\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.err.size(), 5u) << ::testing::PrintToString(run.err);
  EXPECT_EQ(run.err[0], "loaded " + In("fw.bin") + " (bin): 0x0000-0x003F: 64 bytes");  // once for the run
  for (unsigned n = 1; n <= 3; ++n) {
    EXPECT_EQ(ChipData(n), data_) << "chip " << n;
    EXPECT_TRUE(run.err[n].starts_with("chip " + std::to_string(n) + ": passed; sum 0x")) << run.err[n];
    EXPECT_TRUE(run.err[n].ends_with("; " + std::to_string(n) + " passed, 0 failed")) << run.err[n];
  }
  EXPECT_EQ(run.err[4], "batch: 3 passed, 0 failed");

  EXPECT_TRUE(Text(dir_ / "run.log")
                  .starts_with("# time\tchip\tkind\tresult\treason\tcrc32\tsum\tpulses\tseconds\n"));
  const auto rows = LogRows(dir_ / "run.log");
  ASSERT_EQ(rows.size(), 3u);
  for (unsigned n = 1; n <= 3; ++n) {
    const std::vector<std::string>& row = rows[n - 1];
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0].size(), std::string("2027-01-02T17:05:09+01:00").size()) << row[0];
    EXPECT_EQ(row[1], std::to_string(n));
    EXPECT_EQ(row[2], "2764");
    EXPECT_EQ(row[3], "pass");
    EXPECT_EQ(row[4], "-");
    EXPECT_EQ(row[5] + " " + row[6], Checksums(data_));  // of what the chip holds
    EXPECT_GE(std::stoul(row[7]), kDataBytes);           // a pulse at least for each byte
    EXPECT_GT(std::stod(row[8]), 0.0);                   // on the card's clock
  }
  const std::vector<std::string> json = Lines(Text(dir_ / "run.jsonl"));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_NE(json[1].find(R"("chip":2,"kind":"2764","result":"pass","reason":null,"crc32":)"),
            std::string::npos)
      << json[1];
}

TEST_F(BatchProgramTest, TheDataIsReadOnceWithEveryOptionOfAWrite) {
  // From a FIFO, which gives its bytes once: a second read would wait for ever.
  const fs::path fifo = dir_ / "fw.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string image;  // a 16-bit image: the odd bytes are the ones asked for
  for (std::size_t i = 0; i < 2 * kDataBytes; ++i) image.push_back(i % 2 ? data_[i / 2] : '\x5A');
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << image; });
  std::vector<std::string> all = {"batch",  "-c",           "2764",        fifo.string(),        "--card=emu",
                                  Socket(), "--format=bin", "--split=odd", "--chip-start=0x100", "--quick"};
  const std::vector<std::string_view> views(all.begin(), all.end());
  const ParsedOptions parsed = ParseOptions(views);
  ASSERT_EQ(parsed.error, "");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "\n\n", 2), 2);
  ::close(fds[1]);
  portio::VirtualClock clock;
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunBatchProgram(parsed.options, {fds[0], 1, err, stdout, false}, clock), 0);
  writer.join();
  std::fclose(err);
  ::close(fds[0]);
  for (unsigned n = 1; n <= 2; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "chip-%03u.bin", n);
    const std::string chip = Text(dir_ / name);
    EXPECT_EQ(chip.substr(0x100, kDataBytes), data_) << name;
    EXPECT_EQ(chip.substr(0, 0x100), std::string(0x100, '\xFF')) << name;
  }
}

TEST_F(BatchProgramTest, FailedChipsSayWhyAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> results;  // the start of each chip's line
    int status;
  };
  // 01, not 00: a chip of all 00 reads as one without its supply, which gets a note of its own.
  const auto chip2Programmed = [](const fs::path& dir) {
    std::ofstream(dir / "chip-002.bin", std::ios::binary) << std::string(0x2000, '\x01');
  };
  const auto none = [](const fs::path&) {};
  const Case cases[] = {
      {"a chip not erased",
       {},
       chip2Programmed,
       {"chip 1: passed;",
        "chip 2: failed, not erased: 64 bytes need a 0 bit set to 1, first at 0x0000: chip 01, file 0B;",
        "chip 3: passed;"},
       1},
      {"a weak cell in every chip",
       {"--fault=weak:20"},
       none,
       {"chip 1: failed, write stopped at 0x0020: the byte does not program (chip FF, file EB);",
        "chip 2: failed, write stopped at 0x0020: the byte does not program (chip FF, file EB);",
        "chip 3: failed, write stopped at 0x0020: the byte does not program (chip FF, file EB);"},
       1},
      {"not erased and forced",
       {"--force"},
       chip2Programmed,
       {"chip 1: passed;",
        "chip 2: failed, verify failed: 64 of 64 bytes differ, first at 0x0000: chip 01, file 0B;",
        "chip 3: passed;"},
       1},
      {"stop on fail",
       {"--stop-on-fail"},
       chip2Programmed,
       {"chip 1: passed;",
        "chip 2: failed, not erased: 64 bytes need a 0 bit set to 1, first at 0x0000: chip 01, file 0B;"},
       1},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "fw.bin") fs::remove(entry.path());
    }
    c.setup(dir_);
    std::vector<std::string> args = c.args;
    args.push_back(Socket());
    args.push_back("--log=" + In("run.log"));
    const BatchRun run = Batch(args, "\n\n\n");
    EXPECT_EQ(run.status, c.status) << c.name;
    ASSERT_EQ(run.err.size(), c.results.size() + 2) << c.name << ": " << ::testing::PrintToString(run.err);
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      EXPECT_TRUE(run.err[i + 1].starts_with(c.results[i])) << c.name << ": " << run.err[i + 1];
    }
    const auto rows = LogRows(dir_ / "run.log");
    ASSERT_EQ(rows.size(), c.results.size()) << c.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const bool passed = c.results[i].find("passed") != std::string::npos;
      EXPECT_EQ(rows[i][3], passed ? "pass" : "fail") << c.name;
      if (!passed) {
        EXPECT_TRUE(c.results[i].find(rows[i][4]) != std::string::npos) << c.name << ": " << rows[i][4];
      }
    }
    if (std::string(c.name) == "stop on fail") {
      EXPECT_FALSE(fs::exists(dir_ / "chip-003.bin"));
    }
    if (std::string(c.name) == "a chip not erased") {
      EXPECT_EQ(ChipData(2), std::string(kDataBytes, '\x01'));  // untouched
    }
  }
}

TEST_F(BatchProgramTest, TheRunEndsAtTheCountAtQAndAtTheEndOfInput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    unsigned chips;
    bool notAnAnswer;
  };
  const Case cases[] = {
      {"--count", {"--count=2"}, "\n\n\n\n\n", 2, false},
      {"--count=0", {"--count=0"}, "\n", 0, false},
      {"q", {}, "\nq\n\n", 1, false},
      {"quit at once", {}, " Q \r\n", 0, false},
      {"end of input", {}, "\n\n", 2, false},
      {"no input", {}, "", 0, false},
      {"a last line without its end", {}, "\n\nq", 2, false},
      {"an unclear answer is asked again", {}, "maybe\n\nq\n", 1, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--log=" + In((std::string(c.name) + ".log").c_str()));
    const BatchRun run = Batch(args, c.input);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err.back(), "batch: " + std::to_string(c.chips) + " passed, 0 failed") << c.name;
    EXPECT_EQ(LogRows(dir_ / (std::string(c.name) + ".log")).size(), c.chips) << c.name;
    const bool noted =
        std::find(run.err.begin(), run.err.end(),
                  "q19prog: not an answer: an empty line (Enter) for the next chip, q to stop") !=
        run.err.end();
    EXPECT_EQ(noted, c.notAnAnswer) << c.name;
  }
}

TEST_F(BatchProgramTest, TheCardIsIdleAndTheSocketEmptyDuringEveryWait) {
  const BatchRun run = Batch({Socket(), "--trace=" + In("run.trace")}, "\n\n\n");
  ASSERT_EQ(run.status, 0);
  // The trace played into a card of its own: at every wait its lines are as they were then.
  portio::VirtualClock clock;
  cardsim::EmulatedCard card(clock, std::nullopt);
  unsigned waits = 0;
  unsigned chipsIn = 0;
  bool empty = true;
  for (const std::string& line : Lines(Text(dir_ / "run.trace"))) {
    if (line.starts_with("#")) continue;
    std::istringstream fields(line);
    std::string time, what;
    fields >> time >> what;
    if (what == "out") {
      unsigned port = 0, value = 0;
      fields >> std::hex >> port >> value;
      card.out(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
      EXPECT_FALSE(empty && (card.lines().control & cardsim::kVccOnBit))
          << "Vcc on with no chip in: " << line;
    } else if (what == "in") {
      continue;
    } else if (line.ends_with(" socket empty")) {
      ++waits;
      empty = true;
      EXPECT_FALSE(card.lines().vccOn()) << "wait " << waits;
      EXPECT_FALSE(card.lines().vppSwitchOn()) << "wait " << waits;
      EXPECT_EQ(card.lines().control & cardsim::kVppLevelMask, 0) << "wait " << waits;
    } else if (line.ends_with(" in the socket")) {
      ++chipsIn;
      empty = false;
      EXPECT_TRUE(line.ends_with(" chip " + std::to_string(chipsIn) + " in the socket")) << line;
    } else {
      ADD_FAILURE() << "unexpected: " << line;  // no emulator warning
    }
  }
  EXPECT_EQ(chipsIn, 3u);
  EXPECT_EQ(waits, 4u);  // before each chip, and the wait that ended the input
  EXPECT_FALSE(card.lines().vccOn());
}

TEST_F(BatchProgramTest, AnInterruptDuringAChipIdlesTheCardAndTheLogHoldsEveryFinishedChip) {
  // Ctrl-C at the first delay once two chips are in the log: chip 3's power-up.
  portio::VirtualClock clock;
  const fs::path log = dir_ / "run.log";
  bool sent = false;
  clock.setDelayHook([&] {
    if (!sent && LogRows(log).size() == 2) {
      sent = true;
      std::raise(SIGINT);
    }
  });
  const BatchRun run = Batch(
      {Socket(), "--log=" + log.string(), "--json-log=" + In("run.jsonl"), "--trace=" + In("run.trace")},
      "\n\n\n\n\n", &clock);
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.status, 130);
  const auto rows = LogRows(log);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][3], "pass");
  EXPECT_EQ(rows[1][3], "pass");
  EXPECT_EQ(rows[2][3] + " " + rows[2][4] + " " + rows[2][5], "fail interrupted -");
  EXPECT_EQ(Lines(Text(dir_ / "run.jsonl")).size(), 3u);
  ASSERT_GE(run.err.size(), 3u);
  EXPECT_EQ(run.err[run.err.size() - 3], "chip 3: failed, interrupted; 0 pulses, 0.0 s; 2 passed, 1 failed");
  EXPECT_EQ(run.err[run.err.size() - 2], "q19prog: stopped by SIGINT; the card is idle");
  EXPECT_EQ(run.err.back(), "batch: 2 passed, 1 failed");
  EXPECT_FALSE(fs::exists(dir_ / "chip-004.bin"));
  // Nothing of chip 3 programmed, and the card went idle after it.
  EXPECT_EQ(ChipData(3), std::string(kDataBytes, '\xFF'));
  const std::string trace = Text(dir_ / "run.trace");
  EXPECT_EQ(trace.find("warning"), std::string::npos) << "the card was left powered";
}

TEST_F(BatchProgramTest, AnInterruptWhileWaitingEndsTheRunWithTheTotals) {
  // Ctrl-C once two chips are logged and the run waits for the third.
  const fs::path log = dir_ / "run.log";
  const pthread_t run = ::pthread_self();
  std::thread user([&] {
    while (LogRows(log).size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::pthread_kill(run, SIGINT);
  });
  const BatchRun result = Batch({Socket(), "--log=" + log.string()}, "\n\n", nullptr, true);
  user.join();
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(LogRows(log).size(), 2u);
  ASSERT_GE(result.err.size(), 2u);
  EXPECT_EQ(result.err[result.err.size() - 2], "q19prog: stopped by SIGINT; the card is idle");
  EXPECT_EQ(result.err.back(), "batch: 2 passed, 0 failed");
  EXPECT_FALSE(fs::exists(dir_ / "chip-003.bin"));  // the socket stayed empty
}

TEST_F(BatchProgramTest, FileAndCardFailuresHaveTheirStatuses) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string lastLine;
  };
  const Case cases[] = {
      {"a log in no folder",
       {"--log=" + In("no/such/run.log")},
       3,
       "q19prog: log " + In("no/such/run.log") + ": No such file or directory"},
      {"a log that is a folder",
       {"--json-log=" + dir_.string()},
       3,
       "q19prog: log " + dir_.string() + ": Is a directory"},
      {"no card", {"--fault=no-card"}, 4, "q19prog: no card answers on ports 0x340-0x343"},
  };
  for (const Case& c : cases) {
    const BatchRun run = Batch(c.args, "\n\n");
    EXPECT_EQ(run.status, c.status) << c.name;
    ASSERT_FALSE(run.err.empty()) << c.name;
    EXPECT_EQ(run.err.back(), c.lastLine) << c.name << ": " << ::testing::PrintToString(run.err);
  }
  fs::remove(dir_ / "fw.bin");
  const BatchRun missing = Batch({}, "\n");
  EXPECT_EQ(missing.status, 3);
}

TEST(BatchOptions, ARunNeedsAFileNotStandardInputAndTakesItsOwnOptions) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {{"batch", "-c", "2764"}, "batch needs a FILE: standard input brings the answers between the chips"},
      {{"batch", "-c", "2764", "-"},
       "batch needs a FILE: standard input brings the answers between the chips"},
      {{"batch", "fw.bin"}, "batch needs the chip: -c KIND"},
      {{"batch", "-c", "2764", "fw.bin", "--json"}, "--json does not apply to batch"},
      {{"batch", "-c", "2764", "fw.bin", "--list=3"}, "--list does not apply to batch"},
      {{"batch", "-c", "2764", "fw.bin", "--count=x"}, "--count=x: N is a number, decimal or with 0x"},
      {{"batch", "-c", "2764", "fw.bin", "--log=a", "--json-log=a"},
       "--log and --json-log name the same file"},
      {{"batch", "-c", "2764", "fw.bin", "--log="}, "--log needs a file name"},
      {{"write", "-c", "2764", "fw.bin", "--count=3"}, "--count does not apply to write"},
      {{"batch", "-c", "2764", "fw.bin", "--count", "3", "--log", "r.log", "--stop-on-fail", "--quick",
        "--vpp=21"},
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << ::testing::PrintToString(c.args);
  }
  const ParsedOptions parsed =
      ParseOptions(std::vector<std::string_view>{"batch", "-c", "2764", "fw.bin", "--count", "3", "--log",
                                                 "r.log", "--json-log=r.jsonl", "--stop-on-fail"});
  EXPECT_EQ(parsed.options.count, 3u);
  EXPECT_EQ(parsed.options.log, "r.log");
  EXPECT_EQ(parsed.options.jsonLog, "r.jsonl");
  EXPECT_TRUE(parsed.options.stopOnFail);
}

}  // namespace
}  // namespace q19::q19prog
