// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "q19prog/report.h"

namespace q19::q19prog {
namespace {

// Checks the text made from a chip's record, the log file it goes into and the reasons given for a
// failed write. The builders at the top make a passed chip and two failed variants of it, which
// the table test runs through the three line forms with exact expected strings. The fixture gives
// each file test a fresh folder and removes it afterwards. Those tests read the log back through a
// stream of their own, so they see what reached the file and not what the log object holds.
ChipRecord PassedChip() {
  ChipRecord chip;
  chip.number = 3;
  chip.kind = "27256";
  chip.passed = true;
  // The 16-bit sum comes first and the CRC-32 second; in the JSON lines they are the decimal
  // numbers 3870 and 439041101.
  chip.sums = datafile::Checksums{0x0F1E, 0x1A2B3C4D};
  chip.pulses = 32768;
  // This value is exact in binary and lies halfway between two decimals; printf rounds it to the
  // even one, 41.2, while the JSON line keeps 41.25.
  chip.seconds = 41.25;
  return chip;
}

ChipRecord NotErasedChip() {
  ChipRecord chip = PassedChip();
  chip.passed = false;
  chip.reason = "not erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A";
  chip.pulses = 0;
  chip.seconds = 0.04;
  return chip;
}

ChipRecord InterruptedChip() {
  ChipRecord chip = PassedChip();
  chip.passed = false;
  chip.reason = "interrupted";
  // Without checksums the result line leaves them out, the tab-separated line has two dashes and
  // the JSON line two nulls.
  chip.sums.reset();
  // A single pulse brings out the singular "1 pulse".
  chip.pulses = 1;
  return chip;
}

TEST(BatchLog, TheTimeIsIso8601WithItsOffset) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 are January 2027.
  local.tm_year = 127;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 17;
  local.tm_min = 5;
  local.tm_sec = 9;
  EXPECT_EQ(IsoTime(local, 3600), "2027-01-02T17:05:09+01:00");
  EXPECT_EQ(IsoTime(local, 0), "2027-01-02T17:05:09+00:00");
  EXPECT_EQ(IsoTime(local, -(3 * 3600 + 30 * 60)), "2027-01-02T17:05:09-03:30");
  // The current time cannot be foretold, so only the length of the text is compared.
  EXPECT_EQ(IsoTimeNow().size(), std::string("2027-01-02T17:05:09+01:00").size());
}

TEST(BatchLog, EachChipIsOneLineInEachForm) {
  struct Case {
    ChipRecord chip;
    const char* result;
    const char* log;
    const char* json;
  };
  BatchTotals totals;
  // The totals are set by hand and stay the same for each case, since ResultLine prints them but
  // does not count the chip.
  totals.passed = 12;
  totals.failed = 1;
  ChipRecord serialled = PassedChip();
  serialled.number = 41;
  serialled.serial = 1041;
  const Case cases[] = {
      {PassedChip(),
       "chip 3: passed; sum 0x0F1E, CRC-32 0x1A2B3C4D, 32768 pulses, 41.2 s; 12 passed, 1 failed",
       "T\t3\t27256\tpass\t-\t0x1A2B3C4D\t0x0F1E\t32768\t41.2\t-\n",
       R"({"time":"T","chip":3,"serial":null,"kind":"27256","result":"pass","reason":null,)"
       R"("crc32":439041101,"sum16":3870,"pulses":32768,"seconds":41.25})"
       "\n"},
      {serialled,
       "chip 41, serial 1041: passed; sum 0x0F1E, CRC-32 0x1A2B3C4D, 32768 pulses, 41.2 s; 12 passed, 1 failed",
       "T\t41\t27256\tpass\t-\t0x1A2B3C4D\t0x0F1E\t32768\t41.2\t1041\n",
       R"({"time":"T","chip":41,"serial":1041,"kind":"27256","result":"pass","reason":null,)"
       R"("crc32":439041101,"sum16":3870,"pulses":32768,"seconds":41.25})"
       "\n"},
      {NotErasedChip(),
       "chip 3: failed, not erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A; "
       "sum 0x0F1E, CRC-32 0x1A2B3C4D, 0 pulses, 0.0 s; 12 passed, 1 failed",
       "T\t3\t27256\tfail\tnot erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A\t"
       "0x1A2B3C4D\t0x0F1E\t0\t0.0\t-\n",
       R"({"time":"T","chip":3,"serial":null,"kind":"27256","result":"fail",)"
       R"("reason":"not erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A",)"
       R"("crc32":439041101,"sum16":3870,"pulses":0,"seconds":0.04})"
       "\n"},
      {InterruptedChip(), "chip 3: failed, interrupted; 1 pulse, 41.2 s; 12 passed, 1 failed",
       "T\t3\t27256\tfail\tinterrupted\t-\t-\t1\t41.2\t-\n",
       R"({"time":"T","chip":3,"serial":null,"kind":"27256","result":"fail","reason":"interrupted",)"
       R"("crc32":null,"sum16":null,"pulses":1,"seconds":41.25})"
       "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultLine(c.chip, totals), c.result);
    EXPECT_EQ(LogLine("T", c.chip), c.log);
    EXPECT_EQ(JsonLogLine("T", c.chip), c.json);
  }
}

TEST(BatchLog, AReasonStaysInItsFieldAndItsString) {
  ChipRecord chip = NotErasedChip();
  // The tab and the LF would break a tab-separated line, so they become spaces there, while the
  // quotes, the backslash and the control byte pass unchanged. JSON keeps them all, escaped.
  chip.reason = "a\tb\nc \"d\" \\ \x01";
  EXPECT_EQ(LogLine("T", chip), "T\t3\t27256\tfail\ta b c \"d\" \\ \x01\t0x1A2B3C4D\t0x0F1E\t0\t0.0\t-\n");
  const std::string json = JsonLogLine("T", chip);
  EXPECT_NE(json.find(R"("reason":"a\tb\nc \"d\" \\ \u0001")"), std::string::npos) << json;
}

TEST(BatchLog, ARunGoingOnAfterABreakSaysWhereInTheLog) {
  EXPECT_EQ(ResumeLogLine("T", 41, 1041), "# T\tgoing on from chip 41, serial 1041\n");
  EXPECT_EQ(ResumeLogLine("T", 7, std::nullopt), "# T\tgoing on from chip 7\n");
  EXPECT_EQ(LogHeader(), "# time\tchip\tkind\tresult\treason\tcrc32\tsum\tpulses\tseconds\tserial\n");
}

class AppendLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char name[] = "/tmp/q19_batch_log_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Text(const std::string& path) {
    std::ifstream file(path);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
  }
  std::filesystem::path dir_;
};

TEST_F(AppendLogTest, LinesAreThereAtOnceAndARunAppendsToTheLast) {
  const std::string path = (dir_ / "run.log").string();
  {
    AppendLog log;
    ASSERT_EQ(log.Open(path, LogHeader()), "");
    ASSERT_EQ(log.Append("one\n"), "");
    EXPECT_EQ(Text(path), LogHeader() + "one\n");  // before the log closes
  }
  AppendLog again;
  // The file now holds the first run's lines, so its size is not 0 and Open adds no header.
  ASSERT_EQ(again.Open(path, LogHeader()), "");  // the header only once
  ASSERT_EQ(again.Append("two\n"), "");
  EXPECT_EQ(Text(path), LogHeader() + "one\ntwo\n");
}

TEST_F(AppendLogTest, ALogThatCannotBeWrittenIsSaid) {
  AppendLog folder;
  EXPECT_EQ(folder.Open(dir_.string(), ""), "log " + dir_.string() + ": Is a directory");
  AppendLog nowhere;
  // O_CREAT makes a missing file but not a missing folder, so the open fails.
  EXPECT_NE(nowhere.Open((dir_ / "no/such.log").string(), "").find("No such file"), std::string::npos);
  AppendLog full;
  // /dev/full opens but refuses each write. It is no regular file, so Open writes no header to it
  // and the failure shows only at the first Append.
  ASSERT_EQ(full.Open("/dev/full", LogHeader()), "");
  EXPECT_EQ(full.Append("line\n"), "log /dev/full: No space left on device");
}

// A link to nothing is refused, as every output refuses it, and its target is not made;
// a link to a log appends to the log it names.
TEST_F(AppendLogTest, ALinkIsFollowedAndALinkToNothingRefused) {
  const std::string dangling = (dir_ / "dangling.log").string();
  // A relative target is looked up from the link's own folder, so this names missing.log in the
  // test's folder.
  ASSERT_EQ(::symlink("missing.log", dangling.c_str()), 0);
  AppendLog refused;
  EXPECT_EQ(refused.Open(dangling, LogHeader()), "log " + dangling + ": a link to a missing file");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.log"));

  const std::string target = (dir_ / "target.log").string();
  const std::string link = (dir_ / "link.log").string();
  ASSERT_EQ(::symlink("target.log", link.c_str()), 0);
  std::ofstream(target) << "zero\n";
  {
    AppendLog log;
    ASSERT_EQ(log.Open(link, ""), "");
    ASSERT_EQ(log.Append("one\n"), "");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Text(target), "zero\none\n");
}

// A disk that fills in the middle of a line: the line is taken back, the ones before stay.
// (The limit on the file's size stands for the full disk, in a child process of its own.)
TEST_F(AppendLogTest, ALineIsWholeOrAbsent) {
  const std::string path = (dir_ / "run.log").string();
  const std::string first = "chip 1\tpass\n";
  // The size limit holds for a whole process, so it is set in a child and the test program itself
  // can go on writing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which would end the child; when it is ignored, the
    // write fails with EFBIG instead, as Append expects of a failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    AppendLog log;
    // The child leaves by _exit, so it does not run the test program's own exit work; the codes 10
    // and 11 tell the parent which step went wrong.
    if (!log.Open(path, "").empty() || !log.Append(first).empty()) ::_exit(10);
    // The first line has 12 bytes, so the limit is 17: five bytes of the second line fit, and
    // Append must cut the file back to 12.
    const rlimit limit{static_cast<rlim_t>(first.size() + 5), static_cast<rlim_t>(first.size() + 5)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = log.Append("chip 2\tpass\tmore than five bytes\n");
    ::_exit(error.find("File too large") != std::string::npos ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text(path), first);
}

TEST(BatchLog, EachWayAWriteFailsHasItsReason) {
  // Builds a batch result over a range of 64 bytes and lets each case change only what its failure
  // needs.
  const auto with = [](auto change) {
    JobResult r;
    r.command = Subcommand::Batch;
    r.range = {0, 0, 64};
    change(r);
    return r;
  };
  chipio::WriteResult blocked;
  blocked.end = chipio::WriteEnd::BitsBlocked;
  blocked.address = 0x20;
  blocked.chipByte = 0x00;
  blocked.value = 0x5A;
  // Takes the address and the file's byte from `blocked`; a chip byte of FF has no 0 bits in the
  // way, so the reason is a byte that does not program.
  chipio::WriteResult weak = blocked;
  weak.end = chipio::WriteEnd::NotVerified;
  weak.chipByte = 0xFF;
  chipio::PassResult differs;
  differs.different = 3;
  // Each entry is the address, the file's byte and the chip's byte. Only two of the three
  // differences are listed, so the count in the message must come from `different`.
  differs.first = {{0x10, 0x00, 0xFF}, {0x11, 0x01, 0xFF}};
  struct Case {
    JobResult result;
    std::string reason;
  };
  const Case cases[] = {
      {with([](JobResult&) {}), ""},
      {with([](JobResult& r) { r.signal = SIGINT; }), "interrupted"},
      {with([](JobResult& r) { r.error = "no card answers on ports 0x340-0x343"; }),
       "no card answers on ports 0x340-0x343"},
      {with([](JobResult& r) {
         r.notErased = NotErased{37, 0x100, 0x00, 0x5A};
       }),
       "not erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A"},
      {with([&](JobResult& r) { r.write = blocked; }),
       "write stopped at 0x0020: the chip holds 00 where the file has 5A, a 0 bit only erasing sets"},
      {with([&](JobResult& r) { r.write = weak; }),
       "write stopped at 0x0020: the byte does not program (chip FF, file 5A)"},
      {with([&](JobResult& r) {
         // A default write result gives no reason of its own, so the one from the verify pass is
         // reported.
         r.write = chipio::WriteResult{};
         r.pass = differs;
       }),
       "verify failed: 3 of 64 bytes differ, first at 0x0010: chip FF, file 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteFailure(c.result), c.reason);
}

}  // namespace
}  // namespace q19::q19prog
