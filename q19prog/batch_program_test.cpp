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

// Runs the batch command on an emulated card and judges it by what it leaves behind. The fixture
// writes a 64-byte data file into a folder of its own; a run takes its answers from a pipe, and
// the test then reads back the exit status, the text streams, the logs and the chip images. Logs
// are appended to and an existing chip image is taken as that chip's contents, so a test with
// several runs clears or renames them unless it wants the carry-over. The expected texts are tied
// to the 64 bytes at 0x0000-0x003F and to their pattern: change either and addresses, values and
// counts change with them.
constexpr std::size_t kDataBytes = 64;

// A file that does not exist reads as "", with no error. The tests that poll a log while the run
// is still going rely on this: before the log is there it simply has no lines.
std::string Text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  return all.str();
}

// A newline at the end adds no empty line, while a last line without its newline still counts. The
// size checks on logs and on standard error rest on this.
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
    // The header and the "going on from chip" line both start with #, so a resumed log still gives
    // one row per chip.
    if (line.starts_with("#")) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    // getline gives no field after a trailing tab, so an empty last column would shorten the row.
    // The log writes "-" for a missing serial number, which keeps such rows at ten fields.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// What one run returned and printed. The status starts at -1, which no test expects, so a value
// left unset cannot pass for a result.
struct BatchRun {
  int status = -1;
  std::vector<std::string> err;  // the lines on standard error
  std::string out;               // standard output
};

class BatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/q19_batch_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    // Bytes without FF, so that every one takes pulses and a weak cell shows.
    for (std::size_t i = 0; i < kDataBytes; ++i) data_.push_back(static_cast<char>((i * 37 + 11) % 0xF0));
    // The stream is a temporary: it is closed, and the bytes are in the file, at the end of this
    // statement, before any run opens it.
    std::ofstream(dir_ / "fw.bin", std::ios::binary) << data_;
  }
  // Takes the data file, logs, traces and chip images together, so nothing of one test is found by
  // the next.
  void TearDown() override { fs::remove_all(dir_); }

  std::string In(const char* name) const { return (dir_ / name).string(); }
  // A pattern, not one file: the chip's number fills %03d, so chip 2 lives in chip-002.bin. A test
  // can put that file there beforehand to choose what chip 2 holds.
  std::string Socket() const { return "--socket=2764:" + In("chip-%03d.bin"); }

  // Pre: `input` fits in a pipe. `clock` null: a virtual one of the test's own.
  // `more`: the input stays open after `input`, as a terminal's does, until the run ends.
  BatchRun Batch(std::vector<std::string> args, const std::string& input, portio::Clock* clock = nullptr,
                 bool more = false) {
    // The arguments common to these runs come first and the test's own follow. The views below
    // point into these strings, so the vector must be complete before they are taken and must
    // outlive the parse.
    std::vector<std::string> all = {"batch", "-c", "2764", In("fw.bin"), "--card=emu"};
    all.insert(all.end(), args.begin(), args.end());
    const std::vector<std::string_view> views(all.begin(), all.end());
    const ParsedOptions parsed = ParseOptions(views);
    // EXPECT and not ASSERT in this function: gtest's ASSERT returns without a value, which does
    // not compile where a BatchRun is returned.
    EXPECT_EQ(parsed.error, "");
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // All answers are written before the run starts, on the same thread. Nobody reads the pipe
    // yet, so the pipe's own buffer has to hold them or this write would block for ever.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Closing the writing end is what makes the reader see the end of input after the last answer.
    // Left open, the run waits there instead, which the test of an interrupt at the prompt needs.
    if (!more) ::close(fds[1]);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = ::open_memstream(&text, &size);
    char* outText = nullptr;
    std::size_t outSize = 0;
    std::FILE* out = ::open_memstream(&outText, &outSize);
    portio::VirtualClock own;
    BatchRun run;
    // The false says that standard error is no terminal, which keeps the progress line off. The
    // captured text then holds whole lines whose positions the tests can count on.
    run.status = RunBatchProgram(parsed.options, {fds[0], 1, err, out, false}, clock ? *clock : own);
    // open_memstream sets the pointer and the size only on a flush or a close, so both streams are
    // closed before the text is read. The buffers then belong to the caller, hence the free calls
    // below.
    std::fclose(err);
    std::fclose(out);
    run.err = Lines(std::string(text, size));
    run.out = std::string(outText, outSize);
    std::free(text);
    std::free(outText);
    ::close(fds[0]);
    if (more) ::close(fds[1]);
    return run;
  }

  // What chip `number` holds where the data goes.
  std::string ChipData(unsigned number) const { return ChipImage(number).substr(0, kDataBytes); }
  // Gives the whole image, or "" if the chip never went into the socket. ChipData takes the first
  // 64 bytes of it, so for a missing chip it gives "" too and the comparison fails instead of
  // throwing.
  std::string ChipImage(unsigned number) const {
    char name[32];
    std::snprintf(name, sizeof name, "chip-%03u.bin", number);
    return Text(dir_ / name);
  }
  // Needed between runs in one test: an image left by the last run would go into the socket as an
  // already programmed chip. Logs and the data file stay.
  void RemoveChips() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("chip-")) fs::remove(entry.path());
    }
  }

  fs::path dir_;
  std::string data_;
};

// Gives the CRC-32 and the 16-bit sum in the form of the log's two columns joined by one space, so
// a test can compare them with row[5] + " " + row[6].
std::string Checksums(const std::string& bytes) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const datafile::Checksums sums = datafile::ChecksumsOf({begin, bytes.size()});
  char text[64];
  std::snprintf(text, sizeof text, "0x%08X 0x%04X", static_cast<unsigned>(sums.crc32),
                static_cast<unsigned>(sums.sum16));
  return text;
}

// Three Enters and then the end of input: with no --count that is a normal end, so the status is
// 0. Standard error has five lines, the load line, three chips and the totals, which is why chip n
// is found at err[n].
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
                  .starts_with("# time\tchip\tkind\tresult\treason\tcrc32\tsum\tpulses\tseconds\tserial\n"));
  const auto rows = LogRows(dir_ / "run.log");
  ASSERT_EQ(rows.size(), 3u);
  for (unsigned n = 1; n <= 3; ++n) {
    const std::vector<std::string>& row = rows[n - 1];
    ASSERT_EQ(row.size(), 10u);
    // The time comes from the wall clock and not from the virtual one, so its value cannot be
    // foretold. Only its length is compared with a sample of the same form.
    EXPECT_EQ(row[0].size(), std::string("2027-01-02T17:05:09+01:00").size()) << row[0];
    EXPECT_EQ(row[1], std::to_string(n));
    EXPECT_EQ(row[2], "2764");
    EXPECT_EQ(row[3], "pass");
    EXPECT_EQ(row[4], "-");
    EXPECT_EQ(row[5] + " " + row[6], Checksums(data_));  // of what the chip holds
    EXPECT_GE(std::stoul(row[7]), kDataBytes);           // a pulse at least for each byte
    EXPECT_GT(std::stod(row[8]), 0.0);                   // on the card's clock
    EXPECT_EQ(row[9], "-");                              // no serial number
  }
  const std::vector<std::string> json = Lines(Text(dir_ / "run.jsonl"));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_NE(json[1].find(R"("chip":2,"serial":null,"kind":"2764","result":"pass","reason":null,"crc32":)"),
            std::string::npos)
      << json[1];
}

// What standard error is told of a chip comes after its log lines are on the disk: the
// stream looks at both logs whenever a result line reaches it.
TEST_F(BatchProgramTest, AChipsLogLinesAreWrittenBeforeItsResultLine) {
  // The cookie behind the error stream. It outlives the stream, which is closed before the
  // function ends.
  struct Watcher {
    fs::path log, jsonLog;
    std::vector<std::string> seen;  // for each result line: what the logs held then
  } watcher{dir_ / "run.log", dir_ / "run.jsonl", {}};
  cookie_io_functions_t io{};
  // Called whenever stdio hands on buffered bytes, inside the program's own printing. Reading the
  // logs here shows them as they are at that moment, not as they are after the run. Returning the
  // full size tells stdio that everything was taken.
  io.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
    auto& w = *static_cast<Watcher*>(cookie);
    const std::string text(bytes, size);
    if (text.starts_with("chip ")) w.seen.push_back(Text(w.log) + "|" + Text(w.jsonLog));
    return static_cast<ssize_t>(size);
  };
  std::FILE* err = ::fopencookie(&watcher, "w", io);
  ASSERT_NE(err, nullptr);
  // Line buffering hands over a line at a time. With full buffering one call could carry several
  // lines, and the check for "chip " at the start would see just the first of them.
  std::setvbuf(err, nullptr, _IOLBF, 0);
  const std::vector<std::string> all = {"batch", "-c", "2764", In("fw.bin"), "--card=emu", Socket(), "--count=2",
                                        "--log=" + watcher.log.string(), "--json-log=" + watcher.jsonLog.string()};
  const std::vector<std::string_view> views(all.begin(), all.end());
  const ParsedOptions parsed = ParseOptions(views);
  ASSERT_EQ(parsed.error, "");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "\n\n", 2), 2);
  ::close(fds[1]);
  std::FILE* out = std::tmpfile();
  portio::VirtualClock clock;
  EXPECT_EQ(RunBatchProgram(parsed.options, {fds[0], 1, err, out, false}, clock), 0);
  std::fclose(err);
  std::fclose(out);
  ::close(fds[0]);
  ASSERT_EQ(watcher.seen.size(), 2u);
  EXPECT_EQ(LogRows(watcher.log).size(), 2u);
  for (unsigned chip = 1; chip <= 2; ++chip) {
    const std::string& logs = watcher.seen[chip - 1];
    // Snapshot 0 was taken at chip 1's result line and must already hold chip 1's row; snapshot 1
    // must hold chip 2's. The next line asks the same of the JSON log, whose text follows the | in
    // the snapshot.
    EXPECT_NE(logs.find("\t" + std::to_string(chip) + "\t2764\tpass"), std::string::npos) << logs;
    EXPECT_NE(logs.find("\"chip\":" + std::to_string(chip)), std::string::npos) << logs;
  }
}

TEST_F(BatchProgramTest, TheDataIsReadOnceWithEveryOptionOfAWrite) {
  // From a FIFO, which gives its bytes once: a second read would wait for ever.
  const fs::path fifo = dir_ / "fw.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string image;  // a 16-bit image: the odd bytes are the ones asked for
  // Interleaves the data with a filler: byte 1 is data_[0], byte 3 is data_[1], and so on up to
  // byte 127, data_[63]. The even bytes are all 5A, so taking the wrong half shows at once.
  for (std::size_t i = 0; i < 2 * kDataBytes; ++i) image.push_back(i % 2 ? data_[i / 2] : '\x5A');
  // Opening a FIFO for writing blocks until someone opens it for reading. The reader is the
  // program on this thread, so the writer needs a thread of its own.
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
    // --chip-start moves the 64 bytes to 0x0100-0x013F. The next check wants everything below that
    // still erased, FF.
    EXPECT_EQ(chip.substr(0x100, kDataBytes), data_) << name;
    EXPECT_EQ(chip.substr(0, 0x100), std::string(0x100, '\xFF')) << name;
  }
}

// Runs the same three answers against chips that fail in different ways. A failed chip makes the
// status 1 but does not end the run, unless --stop-on-fail is given.
TEST_F(BatchProgramTest, FailedChipsSayWhyAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Called after the folder is cleared and before the run, so it can lay down the image a chip
    // number will start from.
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> results;  // the start of each chip's line
    int status;
  };
  // 01, not 00: a chip of all 00 reads as one without its supply, which gets a note of its own.
  const auto chip2Programmed = [](const fs::path& dir) {
    // 0x2000 bytes fill the whole 2764. Programming can only turn a 1 bit into 0, so 01 cannot
    // become 0B (0000 1011): bits 1 and 3 would have to go back to 1. With --force the pulses are
    // given anyway and the first byte stays 01 & 0B = 01, which the verify then reports.
    std::ofstream(dir / "chip-002.bin", std::ios::binary) << std::string(0x2000, '\x01');
  };
  const auto none = [](const fs::path&) {};
  // The weak cell's number is read as hex: weak:20 is address 0x0020, the data's byte 32. Its
  // value is (32 * 37 + 11) % 240 = 235, or EB, which gives the "file EB" in the expected lines.
  // The cell stays erased, so the chip reads FF there.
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
    // Removes the log as well as the images. A log is appended to, so rows of the case before
    // would be counted with this one's.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "fw.bin") fs::remove(entry.path());
    }
    c.setup(dir_);
    std::vector<std::string> args = c.args;
    args.push_back(Socket());
    args.push_back("--log=" + In("run.log"));
    const BatchRun run = Batch(args, "\n\n\n");
    EXPECT_EQ(run.status, c.status) << c.name;
    // The two extra lines are the load line at the start and the totals at the end. A note from
    // the card would add a line and fail this check.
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
        // The log's reason must appear word for word inside the expected result line, so that the
        // operator and the log are told the same thing.
        EXPECT_TRUE(c.results[i].find(rows[i][4]) != std::string::npos) << c.name << ": " << rows[i][4];
      }
    }
    if (std::string(c.name) == "stop on fail") {
      // The third Enter was there to be read, but the run ended at chip 2, so no image was made
      // for chip 3.
      EXPECT_FALSE(fs::exists(dir_ / "chip-003.bin"));
    }
    if (std::string(c.name) == "a chip not erased") {
      // The erase check comes before any pulse, so a chip refused as not erased keeps its old
      // contents.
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
    int status;
    std::string totals;  // after "batch: "
  };
  // With --count, the status is 0 when that many chips were done and 1 when the run stopped short.
  // Without it, one chip is enough for 0, however the input ends, and a run with no chip gives 1.
  // The answer " Q \r\n" shows that case and the space around the letter do not matter.
  const Case cases[] = {
      {"--count", {"--count=2"}, "\n\n\n\n\n", 2, false, 0, "2 passed, 0 failed"},
      {"the input ends before the count",
       {"--count=3"},
       "\n\n",
       2,
       false,
       1,
       "2 passed, 0 failed; 1 of the 3 chips asked for not done"},
      {"q before the count", {"--count=5"}, "\nq\n", 1, false, 1, "1 passed, 0 failed; 4 of the 5 chips asked for not done"},
      {"q", {}, "\nq\n\n", 1, false, 0, "1 passed, 0 failed"},
      {"quit at once", {}, " Q \r\n", 0, false, 1, "0 passed, 0 failed; no chip programmed"},
      {"end of input", {}, "\n\n", 2, false, 0, "2 passed, 0 failed"},
      {"no input", {}, "", 0, false, 1, "0 passed, 0 failed; no chip programmed"},
      {"a last line without its end", {}, "\n\nq", 2, false, 0, "2 passed, 0 failed"},
      {"an unclear answer is asked again", {}, "maybe\n\nq\n", 1, true, 0, "1 passed, 0 failed"},
  };
  for (const Case& c : cases) {
    RemoveChips();
    std::vector<std::string> args = c.args;
    // A log for each case, named after it: the images are cleared between cases but the logs are
    // not, and a shared one would gather rows.
    args.push_back("--log=" + In((std::string(c.name) + ".log").c_str()));
    args.push_back(Socket());
    const BatchRun run = Batch(args, c.input);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err.back(), "batch: " + c.totals) << c.name;
    EXPECT_EQ(LogRows(dir_ / (std::string(c.name) + ".log")).size(), c.chips) << c.name;
    const bool noted =
        std::find(run.err.begin(), run.err.end(),
                  "q19prog: not an answer: an empty line (Enter) for the next chip, q to stop") !=
        run.err.end();
    EXPECT_EQ(noted, c.notAnAnswer) << c.name;
    // A chip's image is made when it goes into the socket, and only then.
    EXPECT_EQ(fs::exists(dir_ / "chip-001.bin"), c.chips > 0) << c.name;
    // The chip after the last one must have no image: waiting for it, or being told to stop there,
    // does not put it in the socket. One digit is enough in the name because no case goes past two
    // chips.
    EXPECT_FALSE(fs::exists(dir_ / ("chip-00" + std::to_string(c.chips + 1) + ".bin"))) << c.name;
  }
}

TEST_F(BatchProgramTest, TheCardIsIdleAndTheSocketEmptyDuringEveryWait) {
  const BatchRun run = Batch({Socket(), "--trace=" + In("run.trace")}, "\n\n\n");
  ASSERT_EQ(run.status, 0);
  // The trace played into a card of its own: at every wait its lines are as they were then.
  portio::VirtualClock clock;
  // Starts with the socket counted as empty, so the writes made while the program looks for the
  // card are held to the same rule as those between chips.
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
      card.Out(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
      // Checked after each write and not just at the waits: power switched on and off again
      // between two chips would otherwise go unseen.
      EXPECT_FALSE(empty && (card.Lines().control & cardsim::kVccOnBit))
          << "Vcc on with no chip in: " << line;
    } else if (what == "in") {
      // Reads are passed over; the replay needs only the writes, which set the card's lines.
      continue;
    } else if (line.ends_with(" socket empty")) {
      // The supply, the programming voltage switch and its level bits must all be off by the time
      // this line is written, since that is when a hand may reach for the chip.
      ++waits;
      empty = true;
      EXPECT_FALSE(card.Lines().VccOn()) << "wait " << waits;
      EXPECT_FALSE(card.Lines().VppSwitchOn()) << "wait " << waits;
      EXPECT_EQ(card.Lines().control & cardsim::kVppLevelMask, 0) << "wait " << waits;
    } else if (line.ends_with(" in the socket")) {
      ++chipsIn;
      empty = false;
      // Chips must be numbered 1, 2, 3 in the order they go in, with none skipped or repeated.
      EXPECT_TRUE(line.ends_with(" chip " + std::to_string(chipsIn) + " in the socket")) << line;
    } else {
      ADD_FAILURE() << "unexpected: " << line;  // no emulator warning
    }
  }
  EXPECT_EQ(chipsIn, 3u);
  EXPECT_EQ(waits, 3u);  // after each chip: the socket is empty from the start
  EXPECT_FALSE(card.Lines().VccOn());
}

TEST_F(BatchProgramTest, AnInterruptDuringAChipIdlesTheCardAndTheLogHoldsEveryFinishedChip) {
  // Ctrl-C at the first delay once two chips are in the log: chip 3's power-up.
  portio::VirtualClock clock;
  const fs::path log = dir_ / "run.log";
  bool sent = false;
  // The hook runs inside the clock's delays, on the thread of the run, so the signal arrives at a
  // fixed point and the test does not depend on timing. The flag lets it be sent once and also
  // spares reading the log again at later delays.
  clock.SetDelayHook([&] {
    if (!sent && LogRows(log).size() == 2) {
      sent = true;
      std::raise(SIGINT);
    }
  });
  const BatchRun run = Batch(
      {Socket(), "--log=" + log.string(), "--json-log=" + In("run.jsonl"), "--trace=" + In("run.trace")},
      "\n\n\n\n\n", &clock);
  ASSERT_TRUE(sent);
  // 128 plus the signal's number: SIGINT is 2, so 130.
  EXPECT_EQ(run.status, 130);
  const auto rows = LogRows(log);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][3], "pass");
  EXPECT_EQ(rows[1][3], "pass");
  // The chip in hand still gets its row, as a failure. Its checksum column is "-" because an
  // interrupted chip is not read back.
  EXPECT_EQ(rows[2][3] + " " + rows[2][4] + " " + rows[2][5], "fail interrupted -");
  EXPECT_EQ(Lines(Text(dir_ / "run.jsonl")).size(), 3u);
  ASSERT_GE(run.err.size(), 3u);
  // Counted from the end, since the last three lines are fixed: the interrupted chip, the signal
  // that stopped the run, and the totals.
  EXPECT_EQ(run.err[run.err.size() - 3], "chip 3: failed, interrupted; 0 pulses, 0.0 s; 2 passed, 1 failed");
  EXPECT_EQ(run.err[run.err.size() - 2], "q19prog: stopped by SIGINT; the card is idle");
  EXPECT_EQ(run.err.back(), "batch: 2 passed, 1 failed");
  // Five answers were waiting in the pipe; the signal wins over the two still unread.
  EXPECT_FALSE(fs::exists(dir_ / "chip-004.bin"));
  // Nothing of chip 3 programmed, and the card went idle after it.
  EXPECT_EQ(ChipData(3), std::string(kDataBytes, '\xFF'));
  const std::string trace = Text(dir_ / "run.trace");
  EXPECT_EQ(trace.find("warning"), std::string::npos) << "the card was left powered";
}

TEST_F(BatchProgramTest, AnInterruptWhileWaitingEndsTheRunWithTheTotals) {
  // Ctrl-C once two chips are logged and the run waits for the third.
  const fs::path log = dir_ / "run.log";
  // The thread that runs the program is noted here, so that pthread_kill can aim at it. A signal
  // sent to the whole process might be taken by the helper thread, and the wait for an answer
  // would go on.
  const pthread_t run = ::pthread_self();
  std::thread user([&] {
    while (LogRows(log).size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::pthread_kill(run, SIGINT);
  });
  // The last argument keeps the pipe open. With it closed, the end of input would finish the run
  // with status 0 before the signal came.
  const BatchRun result = Batch({Socket(), "--log=" + log.string()}, "\n\n", nullptr, true);
  user.join();
  EXPECT_EQ(result.status, 130);
  // No chip was in the socket, so nothing is added to the log. This differs from an interrupt
  // during a chip, which leaves a failed row.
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
  // A log that cannot be opened is a file error, 3; a card that does not answer is 4. These runs
  // end before the first chip and print no totals, so the error itself is the last line.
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
  // The data is loaded before the logs and the card are opened, so a missing file ends the run
  // first, again with 3.
  fs::remove(dir_ / "fw.bin");
  const BatchRun missing = Batch({}, "\n");
  EXPECT_EQ(missing.status, 3);
}


// The data as chip `number` of a run with --serial=0x10:2:bcd --serial-start=1000 and
// --insert-sum=0x3E:sum16:be gets it, worked out here byte by byte.
std::string SerialledData(const std::string& data, unsigned number) {
  std::string chip = data;
  // Chip 1 has the starting number itself: chip 3 gets 1000 + 3 - 1 = 1002.
  const unsigned serial = 1000 + number - 1;
  // One decimal digit to each half byte, the high digits first. For 1002 the two bytes are 10 and
  // 02.
  chip[0x10] = static_cast<char>((serial / 1000) << 4 | (serial / 100 % 10));
  chip[0x11] = static_cast<char>((serial / 10 % 10) << 4 | (serial % 10));
  // The sum's own two bytes count as zero while it is worked out. The serial number is already in
  // place, so the sum covers it and differs from chip to chip.
  chip[0x3E] = chip[0x3F] = 0;
  unsigned sum = 0;
  // The cast matters where char is signed: a byte of 80 or more would otherwise be taken off the
  // sum instead of added.
  for (const char c : chip) sum += static_cast<unsigned char>(c);
  chip[0x3E] = static_cast<char>(sum >> 8 & 0xFF);
  chip[0x3F] = static_cast<char>(sum & 0xFF);
  return chip;
}

TEST_F(BatchProgramTest, SerialNumbersAndTheSumGoIntoEachChipAndARunGoesOnAfterABreak) {
  // Both runs get the same options and the same log files, as a user would repeat the command
  // after a break. The serial start stays 1000; --first alone moves the second run on to 1002.
  const std::vector<std::string> stamps = {Socket(), "--serial=0x10:2:bcd", "--serial-start=1000",
                                           "--insert-sum=0x3E:sum16:be", "--log=" + In("run.log"),
                                           "--json-log=" + In("run.jsonl"), "--json"};
  const BatchRun first = Batch(stamps, "\n\nq\n");
  EXPECT_EQ(first.status, 0) << ::testing::PrintToString(first.err);
  // The break: the run goes on from chip 3, with the next serial number.
  std::vector<std::string> resumed = stamps;
  resumed.push_back("--first=3");
  // With a count the second run ends by itself after two chips and needs no q, which is why its
  // JSON summary says "count reached" and the first one's says "stopped".
  resumed.push_back("--count=2");
  const BatchRun second = Batch(resumed, "\n\n");
  EXPECT_EQ(second.status, 0) << ::testing::PrintToString(second.err);

  for (unsigned n = 1; n <= 4; ++n) EXPECT_EQ(ChipData(n), SerialledData(data_, n)) << "chip " << n;
  EXPECT_FALSE(fs::exists(dir_ / "chip-005.bin"));
  ASSERT_GE(first.err.size(), 3u);
  EXPECT_TRUE(first.err[1].starts_with("chip 1, serial 1000: passed; ")) << first.err[1];
  EXPECT_EQ(first.err.back(), "batch: 2 passed, 0 failed; serial numbers 1000 to 1001");
  ASSERT_GE(second.err.size(), 4u);
  // The resume line comes after the load line, so in this run the first chip's result is at err[2]
  // and not at err[1].
  EXPECT_EQ(second.err[1], "batch: going on from chip 3, serial 1002");
  EXPECT_TRUE(second.err[2].starts_with("chip 3, serial 1002: passed; ")) << second.err[2];
  EXPECT_EQ(second.err.back(), "batch: 2 passed, 0 failed; serial numbers 1002 to 1003");

  // The log: one line a chip with its serial number and the checksums of the chip as
  // programmed, and the break said where it happened.
  const std::vector<std::string> log = Lines(Text(dir_ / "run.log"));
  // One header, two chips, the resume line, two chips. Opening an existing log adds no second
  // header.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_TRUE(log[3].starts_with("# ") && log[3].ends_with("\tgoing on from chip 3, serial 1002")) << log[3];
  const auto rows = LogRows(dir_ / "run.log");
  ASSERT_EQ(rows.size(), 4u);
  for (unsigned n = 1; n <= 4; ++n) {
    EXPECT_EQ(rows[n - 1][1], std::to_string(n));
    EXPECT_EQ(rows[n - 1][9], std::to_string(999 + n));
    EXPECT_EQ(rows[n - 1][5] + " " + rows[n - 1][6], Checksums(SerialledData(data_, n)));
  }
  const std::vector<std::string> json = Lines(Text(dir_ / "run.jsonl"));
  // Four chips and nothing else: neither a header nor the break is written to the JSON log, so
  // each line of it is a chip.
  ASSERT_EQ(json.size(), 4u);
  EXPECT_TRUE(json[3].find(R"("chip":4,"serial":1003,)") != std::string::npos) << json[3];

  // One JSON summary a run on standard output.
  EXPECT_EQ(first.out,
            R"({"subcommand":"batch","result":"done","status":0,"end":"stopped","kind":"2764","file":")" +
                In("fw.bin") +
                R"(","first":1,"asked":null,"chips":2,"passed":2,"failed":0,)"
                R"("serial":{"field":"0x0010:2:bcd","first":1000,"last":1001},"reasons":[]})"
                "\n");
  EXPECT_NE(second.out.find(R"("end":"count reached",)"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(R"("first":3,"asked":2,"chips":2,"passed":2,"failed":0,)"), std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find(R"("first":1002,"last":1003})"), std::string::npos) << second.out;
}

TEST_F(BatchProgramTest, TheJsonSummaryNamesEachFailedChipAndHowTheRunEnded) {
  // Chip 2 starts with every bit at 0, so it cannot be programmed. Such a chip also brings a note
  // of its own to standard error; the checks here look at the last line and at the JSON, which the
  // note does not move.
  std::ofstream(dir_ / "chip-002.bin", std::ios::binary) << std::string(0x2000, '\0');
  const BatchRun run = Batch({Socket(), "--serial=0x10:1", "--serial-start=7", "--count=4", "--json"}, "\n\n\n");
  EXPECT_EQ(run.status, 1);
  // A failed chip uses up its serial number: chip 2 fails with 8 and chip 3 still gets 9. Of the
  // four chips asked for, the three answers allow three.
  EXPECT_EQ(run.err.back(), "batch: 2 passed, 1 failed; 1 of the 4 chips asked for not done; serial numbers 7 to 9");
  EXPECT_NE(run.out.find(R"("result":"not as asked","status":1,"end":"end of input",)"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(R"("asked":4,"chips":3,"passed":2,"failed":1,)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"("reasons":[{"chip":2,"serial":8,"reason":"not erased: 64 bytes need a 0 bit set to 1, )"
                         R"(first at 0x0000: chip 00, file 0B"}]})"),
            std::string::npos)
      << run.out;
  // A run that cannot start says so in JSON too.
  fs::remove(dir_ / "fw.bin");
  // Even with no chip done, --json still yields a summary on standard output, so a script reading
  // it has something to parse.
  const BatchRun missing = Batch({"--json"}, "\n");
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.out.find(R"("result":"file error","status":3,"end":"not started",)"), std::string::npos)
      << missing.out;
  EXPECT_NE(missing.out.find(R"("chips":0,)"), std::string::npos) << missing.out;
}

TEST_F(BatchProgramTest, SerialNumbersThatDoNotFitEndTheRunBeforeTheChip) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    unsigned chips;
    std::string error;  // the line before the totals, or the last
  };
  // 0x0100 lies within the 2764, so the options parse; it is the load that finds it outside the 64
  // bytes. A crc32 at 0x003F needs four bytes and ends at 0x0042. In the last case one BCD byte
  // holds at most 99: chips 1 and 2 take 98 and 99, and chip 3 would need 100. Without --count
  // that comes up only when chip 3 is due.
  const Case cases[] = {
      {"outside the data", {"--serial=0x100:2"}, 2, 0,
       "q19prog: --serial=0x0100:2:le: 0x0100-0x0101 lies outside the range programmed, 0x0000-0x003F"},
      {"the sum outside the data", {"--insert-sum=0x3F:crc32"}, 2, 0,
       "q19prog: --insert-sum=0x003F:crc32:le: 0x003F-0x0042 lies outside the range programmed, 0x0000-0x003F"},
      {"the numbers run out", {"--serial=0x10:1:bcd", "--serial-start=98"}, 2, 2,
       "q19prog: chip 3's serial number would not fit in --serial=0x0010:1:bcd, which holds at most 99"},
  };
  for (const Case& c : cases) {
    RemoveChips();
    std::vector<std::string> args = c.args;
    args.push_back(Socket());
    const BatchRun run = Batch(args, "\n\n\n\n");
    EXPECT_EQ(run.status, c.status) << c.name;
    ASSERT_GE(run.err.size(), c.chips > 0 ? 2u : 1u) << c.name;
    // A run that did some chips ends with its totals, so the error is the line before. A run
    // refused at the load has no totals and the error is last.
    const std::string& line = c.chips > 0 ? run.err[run.err.size() - 2] : run.err.back();
    EXPECT_EQ(line, c.error) << c.name << ": " << ::testing::PrintToString(run.err);
    EXPECT_EQ(fs::exists(dir_ / "chip-001.bin"), c.chips > 0) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / ("chip-00" + std::to_string(c.chips + 1) + ".bin"))) << c.name;
  }
}

TEST_F(BatchProgramTest, EachChipNeedsItsOwnPulsesAndTheRunRepeatsExactly) {
  // Runs a batch from a clean start and gives the pulse count of each chip from the log. The
  // images must go, or the second run would find its chips programmed already, and the log must
  // go, or the rows of both runs would be returned.
  const auto pulses = [&](std::vector<std::string> args, const std::string& input) {
    RemoveChips();
    fs::remove(dir_ / "run.log");
    args.push_back(Socket());
    args.push_back("--seed=5");
    args.push_back("--log=" + In("run.log"));
    EXPECT_EQ(Batch(args, input).status, 0);
    std::vector<std::string> counts;
    for (const auto& row : LogRows(dir_ / "run.log")) counts.push_back(row[7]);
    return counts;
  };
  const std::vector<std::string> run = pulses({}, "\n\n\n");
  ASSERT_EQ(run.size(), 3u);
  // Fails only if all three counts are the same; two chips may happen to agree.
  EXPECT_TRUE(run[0] != run[1] || run[1] != run[2]) << ::testing::PrintToString(run);
  EXPECT_EQ(pulses({}, "\n\n\n"), run);
  // Chip 2 of a run resumed there is chip 2 of the run unbroken.
  EXPECT_EQ(pulses({"--first=2", "--count=1"}, "\n"), std::vector<std::string>{run[1]});
}

// Parses only: no file is opened and no card is made, so the names need not exist and the fixture
// is not used.
TEST(BatchOptions, ARunNeedsAFileNotStandardInputAndTakesItsOwnOptions) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // An empty error means that the arguments are accepted. The serial start belongs to chip 1 even
  // when the run begins later: from 90, chip 11 would get 100, too much for one BCD byte, while
  // ten chips from chip 1 end at 99 and pass. Likewise a two-byte sum at 0x1FFE just fits the
  // 2764, whose last address is 0x1FFF, and convert takes a four-byte one there because it names
  // no chip.
  const Case cases[] = {
      {{"batch", "-c", "2764"}, "batch needs a FILE: standard input brings the answers between the chips"},
      {{"batch", "-c", "2764", "-"},
       "batch needs a FILE: standard input brings the answers between the chips"},
      {{"batch", "fw.bin"}, "batch needs the chip: -c KIND"},
      {{"batch", "-c", "2764", "fw.bin", "-o", "out.bin"}, "--output does not apply to batch"},
      {{"batch", "-c", "2764", "fw.bin", "--list=3"}, "--list does not apply to batch"},
      {{"batch", "-c", "2764", "fw.bin", "--count=x"}, "--count=x: N is a number, decimal or with 0x"},
      {{"batch", "-c", "2764", "fw.bin", "--count=0"}, "--count=0: N is at least 1"},
      {{"batch", "-c", "2764", "fw.bin", "--first=4294967296"}, "--first=4294967296: N is at most 4294967295 (0xFFFFFFFF)"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0:8", "--serial-start=0x100000000"},
       "--serial-start=0x100000000: N is at most 4294967295 (0xFFFFFFFF)"},
      {{"batch", "-c", "2764", "fw.bin", "--first=0"}, "--first=0: N is at least 1"},
      {{"batch", "-c", "2764", "fw.bin", "--first=4294967295", "--count=2"},
       "--first=4294967295 with --count=2 runs past chip number 4294967295"},
      {{"batch", "-c", "2764", "fw.bin", "--serial-start=5"}, "--serial-start needs --serial"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0:2", "--serial-step=0"}, "--serial-step=0: N is at least 1"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=x:2"}, "--serial=x:2: ADDR is a number, decimal or with 0x"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0"}, "--serial=0: the form is ADDR:BYTES[:FORMAT]"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0:17"}, "--serial=0:17: BYTES is 1 to 16"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0:2:bin"}, "--serial=0:2:bin: FORMAT is le, be, bcd, ascii or hex"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0x1FFF:2"},
       "--serial=0x1FFF:2: 2 bytes at 0x1FFF run past the 2764's last address 0x1FFF"},
      {{"batch", "-c", "2764", "fw.bin", "--insert-sum=0x2000:zero8"},
       "--insert-sum=0x2000:zero8: 1 byte at 0x2000 runs past the 2764's last address 0x1FFF"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0x10:1:le", "--serial-start=256"},
       "chip 1's serial number (256) does not fit in --serial=0x10:1:le, which holds at most 255"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0x10:1:bcd", "--serial-start=90", "--first=2", "--count=10"},
       "chip 11's serial number (100) does not fit in --serial=0x10:1:bcd, which holds at most 99"},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0x10:2", "--insert-sum=0x11:zero8"},
       "--serial=0x10:2 and --insert-sum=0x11:zero8 overlap"},
      {{"batch", "-c", "2764", "fw.bin", "--insert-sum=0:md5"}, "--insert-sum=0:md5: KIND is sum16, crc32 or zero8"},
      {{"batch", "-c", "2764", "fw.bin", "--insert-sum=0:zero8:be"},
       "--insert-sum=0:zero8:be: zero8 is one byte: it has no byte order"},
      {{"batch", "-c", "2764", "fw.bin", "--insert-sum=0:sum16:pdp"}, "--insert-sum=0:sum16:pdp: the byte order is le or be"},
      {{"write", "-c", "2764", "fw.bin", "--serial=0:2"}, "--serial does not apply to write"},
      {{"write", "-c", "2764", "fw.bin", "--insert-sum=0x1FFE:sum16:be"}, ""},
      {{"convert", "a.bin", "b.hex", "--insert-sum=0x1FFE:crc32"}, ""},
      {{"batch", "-c", "2764", "fw.bin", "--serial=0x10:1:bcd", "--serial-start=90", "--count=10",
        "--serial-step=1", "--first=1"},
       ""},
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
  // The cases above look at the error alone; this one checks that the values reach their fields,
  // with both ways of writing an option, "--count 3" and "--json-log=r.jsonl".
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
