// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chipio/program_chip.h"
#include "datafile/checksums.h"
#include "q19prog/report.h"
#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

using cardsim::ChipKind;
using testing::JobRig;

// The same size and seed give the same bytes again, so a test can compare against a second call or
// its own copy.
std::vector<std::uint8_t> Pattern(std::size_t size, int seed = 0) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = datafile::testing::PatternByte(static_cast<std::int64_t>(i), seed);
  return bytes;
}

// One character for each byte. The iterator pair carries the length, so a 00 inside the data does
// not end the text.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A substring match, so a test can name the telling part of a line and leave the rest open. With
// no lines at all the answer is false.
bool HasLine(const std::vector<std::string>& lines, std::string_view part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every subcommand's way through, with its exit status and the line that says so.
TEST(RunJob, SubcommandsAndTheirStatuses) {
  const std::vector<std::uint8_t> data = Pattern(0x2000, 3);
  const std::vector<std::uint8_t> other = Pattern(0x2000, 90);
  // FF is the erased state. The single 7E gives the blank check one address to name, 0x1234.
  std::vector<std::uint8_t> oneProgrammed(0x2000, 0xFF);
  oneProgrammed[0x1234] = 0x7E;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> chip;     // the emulated chip's image; empty: erased
    std::vector<std::string> args;      // FILE stands for the data file
    int status;
    std::string_view result;
    std::string_view line;
  };
  // The forced write fails at the verify and not before: programming can clear bits but not set
  // them, so other data cannot be overwritten in full. The quick write of equal data needs no
  // pulse. The data file has 0x2000 bytes, so a start at 0x4000 lies past its end.
  const Case cases[] = {
      {"write erased", {}, {"write", "-c", "2764A", "FILE"}, kDone, "done", "verified: 8192 bytes as the file"},
      {"write over other data", other, {"write", "-c", "2764A", "FILE"}, kChipNotAsAsked, "not erased", "nothing programmed"},
      {"write forced", other, {"write", "-c", "2764A", "FILE", "--force"}, kChipNotAsAsked, "verify failed", "bytes would not program, first at 0x0000"},
      {"write the same again", data, {"write", "-c", "2764A", "FILE", "--quick"}, kDone, "done", "pulses: 0 in all"},
      {"verify equal", data, {"verify", "-c", "2764A", "FILE"}, kDone, "done", "verified: 8192 bytes"},
      {"verify other data", other, {"verify", "-c", "2764A", "FILE"}, kChipNotAsAsked, "verify failed", "of 8192 bytes differ"},
      {"blank erased", {}, {"blank", "-c", "2764A"}, kDone, "done", "blank: all 8192 bytes of the 2764A read FF"},
      {"blank one byte", oneProgrammed, {"blank", "-c", "2764A"}, kChipNotAsAsked, "not blank", "  0x1234: 7E"},
      {"read", data, {"read", "-c", "2764A", "-o", "OUT"}, kDone, "done", "read 0x0000-0x1FFF (8192 bytes) of the 2764A"},
      {"sum of the chip", data, {"sum", "-c", "2764A"}, kDone, "done", "sum of the 2764A 0x0000-0x1FFF"},
      {"file missing", {}, {"write", "-c", "2764A", "NOFILE"}, kFileError, "file error", "No such file"},
      {"read into a folder", data, {"read", "-c", "2764A", "-o", "DIR"}, kFileError, "file error", "Is a directory"},
      {"start past the file", {}, {"write", "-c", "2764A", "FILE", "--file-start=0x4000"}, kUsage, "usage error", "is not inside"},
      {"an empty file", {}, {"verify", "-c", "2764A", "EMPTY"}, kFileError, "file error", "no data (an empty file)"},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so what one write programs is not found by the next.
    JobRig rig(ChipKind::k2764A, c.chip);
    const std::string file = rig.File("data.bin", AsText(data));
    std::vector<std::string> args = c.args;
    // A placeholder is replaced when it is the whole argument, so "--file-start=0x4000" passes
    // through untouched. NOFILE becomes a path at which nothing is created, while EMPTY creates a
    // file of 0 bytes.
    for (std::string& arg : args) {
      if (arg == "FILE") arg = file;
      if (arg == "NOFILE") arg = rig.dir / "none.bin";
      if (arg == "EMPTY") arg = rig.File("empty.bin", "");
      if (arg == "OUT") arg = rig.dir / "out.bin";
      if (arg == "DIR") arg = rig.dir.Path().string();
    }
    const JobResult result = rig.Run(args);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(ResultName(result), c.result) << c.what;
    std::vector<std::string> lines = ReportLines(result, rig.options);
    // The answer is searched along with the report, so a case can expect text from either.
    lines.push_back(AnswerText(result, rig.options));
    EXPECT_TRUE(HasLine(lines, c.line)) << c.what << ": " << (lines.empty() ? "" : lines.front());
    // Checked for the failing cases too: an error must also leave the card idle.
    EXPECT_TRUE(rig.Idle()) << c.what;
  }
}

TEST(RunJob, AWriteProgramsAndReadsBackTheFile) {
  const std::vector<std::uint8_t> data = Pattern(0x2000, 3);
  JobRig rig(ChipKind::k2764A);
  const JobResult result = rig.Run({"write", "-c", "2764A", rig.File("d.bin", AsText(data))});
  ASSERT_EQ(result.status, kDone);
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x2000), AsText(data));
  EXPECT_EQ(result.sums, datafile::ChecksumsOf(data));
  // The file fills the whole chip, so both checksums cover the same 0x2000 bytes.
  EXPECT_EQ(result.fileSums, result.sums);
  ASSERT_TRUE(result.write);
  EXPECT_EQ(result.write->pulses.bytes, 0x2000u);
  // A byte may take more than one pulse, so the total has only a lower bound: one for each of the
  // 0x2000 bytes.
  EXPECT_GE(result.write->pulses.total, 0x2000u);
  EXPECT_EQ(result.vpp, chipio::Vpp12_5) << "the 2764A's own voltage";
  // The chip is read before the first pulse, which is how a chip that is not erased gets refused,
  // and once more afterwards for the verify.
  EXPECT_EQ(rig.watch.phases, (std::vector<std::string>{"reading", "writing", "verifying"}));
  for (const cardsim::PulseRecord& pulse : rig.card.Pulses()) ASSERT_EQ(pulse.vpp, cardsim::Vpp::V12_5);
}

// A firmware's self-check, done here apart from the code under test: the 8-bit sum of the
// range is 00; the CRC-32 of the range with its own four bytes as 00 is what they hold.
TEST(RunJob, WriteAndConvertInsertTheSumOfTheRange) {
  const std::vector<std::uint8_t> data = Pattern(0x100, 5);
  JobRig rig(ChipKind::k2764);
  const std::string in = rig.File("d.bin", AsText(data));
  // The 0x100 bytes land at 0x1000-0x10FF, so the one-byte field at 0x10FF takes the place of the
  // file's last byte.
  const JobResult write = rig.Run({"write", "-c", "2764", in, "--chip-start=0x1000", "--insert-sum=0x10FF:zero8"});
  ASSERT_EQ(write.status, kDone) << write.error;
  unsigned sum = 0;
  for (std::uint32_t a = 0x1000; a < 0x1100; ++a) sum += rig.Image()[a];
  // The inserted byte makes up what the others lack: if they add up to 0x1234, the low byte is 34
  // and CC goes in, as 34 + CC = 100.
  EXPECT_EQ(sum % 256, 0u);
  EXPECT_EQ(write.insertedSum, rig.Image()[0x10FF]);
  EXPECT_EQ(write.fileSums, write.sums) << "the file's checksums are those of the data as programmed";
  EXPECT_TRUE(HasLine(ReportLines(write, rig.options), "inserted zero8 0x"));

  const std::string out = rig.dir / "out.bin";
  // The offset moves the data to 0x8000-0x80FF, so the four bytes at 0x8000 are the first four of
  // the binary output. The output has no filling below 0x8000, hence the equal sizes checked
  // below.
  const JobResult convert = rig.Run({"convert", in, out, "--offset=0x8000", "--insert-sum=0x8000:crc32:be"});
  ASSERT_EQ(convert.status, kDone) << convert.error;
  std::vector<std::uint8_t> bytes;
  for (const char c : testing::ReadFile(out)) bytes.push_back(static_cast<std::uint8_t>(c));
  ASSERT_EQ(bytes.size(), data.size());
  // Beyond the field the data must come through unchanged.
  EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.end(), data.begin() + 4));
  std::vector<std::uint8_t> zeroed = bytes;
  std::fill(zeroed.begin(), zeroed.begin() + 4, 0);
  const std::uint32_t crc = datafile::Crc32(zeroed);
  // The shifted bytes are promoted to int, so the CRC is cast to int as well; a value with its top
  // bit set is then negative on both sides.
  EXPECT_EQ(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], static_cast<int>(crc));
  EXPECT_EQ(convert.insertedSum, crc);
  // The JSON gives the address in decimal: 32768 is 0x8000.
  EXPECT_NE(JsonReport(convert, rig.options).find(R"("inserted_sum":{"address":32768,"kind":"crc32","big_endian":true,"value":)" + std::to_string(crc) + "}"), std::string::npos);

  // A field outside what is written is refused, and nothing is written.
  const std::string none = rig.dir / "none.bin";
  // The data ends at 0x00FF, so 0x100 is the first address outside. The error shows the option
  // with its byte order filled in, ":le", though none was given.
  const JobResult outside = rig.Run({"convert", in, none, "--insert-sum=0x100:sum16"});
  EXPECT_EQ(outside.status, kUsage);
  EXPECT_EQ(outside.error, "--insert-sum=0x0100:sum16:le: 0x0100-0x0101 lies outside the output, 0x0000-0x00FF");
  EXPECT_FALSE(std::filesystem::exists(none));
  // A field past the last address is named up to there, not wrapped round to 0.
  const JobResult past = rig.Run({"convert", in, none, "--insert-sum=0xFFFFFFFE:crc32"});
  // Four bytes from 0xFFFFFFFE would end at 0x100000001, which in 32 bits is 0x00000001.
  EXPECT_EQ(past.status, kUsage);
  EXPECT_EQ(past.error,
            "--insert-sum=0xFFFFFFFE:crc32:le: 0xFFFFFFFE-0xFFFFFFFF lies outside the output, 0x0000-0x00FF");
  EXPECT_FALSE(std::filesystem::exists(none));
  // Without --chip-start the range is 0x0000-0x00FF, so a field at 0x1000, inside the range of the
  // first write above, is now refused.
  const JobResult notWritten = rig.Run({"write", "-c", "2764", in, "--insert-sum=0x1000:sum16"});
  EXPECT_EQ(notWritten.status, kUsage);
  EXPECT_EQ(notWritten.error,
            "--insert-sum=0x1000:sum16:le: 0x1000-0x1001 lies outside the range programmed, 0x0000-0x00FF");
}

// Two ranges of a HEX file: the bytes between keep what the chip holds, and an interrupted
// write says the last address it programmed.
TEST(RunJob, OnlyTheFilesAddressesAreProgrammedAndAStopSaysHowFar) {
  std::vector<std::uint8_t> chip(0x2000, 0xFF);
  chip[0x200] = 0x00;  // between the ranges: not erased, and no business of the write
  // Two records of 16 bytes: 00 to 0F at 0x0100 and 10 to 1F at 0x0400, then the end record.
  const std::string hex =
      ":10010000000102030405060708090A0B0C0D0E0F77\n:10040000101112131415161718191A1B1C1D1E1F74\n:00000001FF\n";
  struct Case {
    std::int32_t stopAfter;
    int status;
    std::string_view line;
  };
  // Stopped at 20, the write has done the 16 bytes at 0x0100-0x010F and four more, 0x0400-0x0403.
  // Stopped at 0, it has still done one byte, because the stop takes effect after the byte in
  // hand.
  for (const Case& c : {Case{-1, kDone, "wrote the 2764 at 0x0100-0x010F, 0x0400-0x040F (32 bytes)"},
                        Case{20, 128 + SIGINT, "stopped by SIGINT; the card is idle; programmed up to 0x0403 (20 bytes)"},
                        Case{0, 128 + SIGINT, "stopped by SIGINT; the card is idle; programmed up to 0x0100 (1 bytes)"}}) {
    JobRig rig(ChipKind::k2764, chip);
    rig.watch.stopPhase = "writing";
    rig.watch.stopAfter = c.stopAfter;
    const JobResult result = rig.Run({"write", "-c", "2764", rig.File("two.hex", hex)});
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_TRUE(HasLine(ReportLines(result, rig.options), c.line)) << ReportLines(result, rig.options).back();
    // The write's figures are there after a stop as well; the line about how far it got depends on
    // them.
    ASSERT_TRUE(result.write) << c.line;
    if (c.stopAfter < 0) {
      EXPECT_EQ(result.write->pulses.bytes, 32u) << "no pulse for a gap";
      // The verify compares the 32 given bytes alone, so the 00 at 0x200 is no difference.
      EXPECT_EQ(result.pass->same, 32u);
      for (std::size_t a = 0; a < 0x2000; ++a) {
        const bool given = (a >= 0x100 && a < 0x110) || (a >= 0x400 && a < 0x410);
        // The low digit of the address gives the value, with 0x10 added in the second range:
        // 0x0105 holds 05 and 0x0405 holds 15. An address outside both, such as 0x0200, must equal
        // the starting image.
        const std::uint8_t want = given ? static_cast<std::uint8_t>((a & 0xF) + (a >= 0x400 ? 0x10 : 0)) : chip[a];
        ASSERT_EQ(rig.Image()[a], want) << a;
      }
    }
    EXPECT_TRUE(rig.Idle());
  }
}

TEST(RunJob, NotErasedRefusesBeforeAnyPulse) {
  std::vector<std::uint8_t> chip(0x2000, 0xFF);
  std::vector<std::uint8_t> file(0x2000, 0xFF);
  // 37 bytes, 0x0100-0x0124, where the chip has 00 and the file 5A. The 1 bits of 5A cannot be
  // programmed into a 00.
  for (int a = 0x100; a < 0x100 + 37; ++a) {
    chip[a] = 0x00;
    file[a] = 0x5A;
  }
  JobRig rig(ChipKind::k2764, chip);
  const JobResult result = rig.Run({"write", "-c", "2764", rig.File("d.bin", AsText(file))});
  EXPECT_EQ(result.status, kChipNotAsAsked);
  const std::vector<std::string> lines = ReportLines(result, rig.options);
  // Ends the test here when lines are lacking, as the next two checks index into them.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "loaded " + rig.options.file + " (bin): 0x0000-0x1FFF: 8192 bytes");
  EXPECT_EQ(lines[1], "not erased: 37 bytes need a 0 bit set to 1, first at 0x0100: chip 00, file 5A");
  // The refusal has to come before the programming voltage does anything: no pulse is recorded and
  // the image is as it was.
  EXPECT_TRUE(rig.card.Pulses().empty());
  EXPECT_EQ(rig.Image(), chip);
}

// A weak cell that never verifies; bytes of other data with bits wrong both ways.
TEST(RunJob, TheVerifyReportCountsTheBitsBothWays) {
  cardsim::CardFaults weak;
  weak.weakCells.push_back(0x40);
  JobRig weakRig(ChipKind::k2764, {}, weak);
  // The file is 0x80 bytes of 00, so each bit has to be programmed, the weak cell's too. The
  // explicit length keeps the zeros in the string.
  const JobResult written = weakRig.Run({"write", "-c", "2764", weakRig.File("z.bin", std::string(0x80, '\0'))});
  EXPECT_EQ(written.status, kChipNotAsAsked);
  EXPECT_EQ(ResultName(written), "not programmed");
  EXPECT_EQ(written.write->address, 0x40);
  EXPECT_EQ(written.write->pulses.most, chipio::MaxProgramPulses);
  ASSERT_TRUE(written.pass);
  // The write gives up at 0x40, so 0x40-0x7F stay unprogrammed: 0x80 - 0x40 = 0x40 bytes.
  EXPECT_EQ(written.pass->different, 0x40u) << "the weak byte and every byte after it";
  EXPECT_EQ(written.pass->first.front().address, 0x40);
  // The file asks for no 1 bit at all, so no bit can count as not erased.
  EXPECT_EQ(written.pass->bitsNotErased, 0u);
  EXPECT_GT(written.pass->bitsNotProgrammed, 0u);

  std::vector<std::uint8_t> chip(0x2000, 0x11);
  std::vector<std::uint8_t> file(0x2000, 0x11);
  file[0x10] = 0x0F, chip[0x10] = 0xFF;  // 4 bits not programmed
  file[0x20] = 0xFF, chip[0x20] = 0x00;  // 8 bits not erased
  file[0x30] = 0xF0, chip[0x30] = 0x0F;  // 4 of each
  JobRig rig(ChipKind::k2764, chip);
  // The list is cut at two entries, so the third difference shows as "... and 1 more" while still
  // counting in the totals.
  const JobResult verified = rig.Run({"verify", "-c", "2764", rig.File("d.bin", AsText(file)), "--list=2"});
  EXPECT_EQ(verified.status, kChipNotAsAsked);
  ASSERT_TRUE(verified.pass);
  EXPECT_EQ(verified.pass->different, 3u);
  // 4 from 0x10 and 4 from 0x30 make 8; on the other side, 8 from 0x20 and 4 from 0x30 make 12.
  EXPECT_EQ(verified.pass->bitsNotProgrammed, 8u);
  EXPECT_EQ(verified.pass->bitsNotErased, 12u);
  const std::vector<std::string> lines = ReportLines(verified, rig.options);
  const std::vector<std::string> expected = {
      "loaded " + rig.options.file + " (bin): 0x0000-0x1FFF: 8192 bytes",
      "verify failed: 3 of 8192 bytes differ",
      "  0x0010: chip FF, file 0F",
      "  0x0020: chip 00, file FF",
      "  ... and 1 more",
      "bits still 1 that should be 0 (not programmed, a weak cell): 8",
      "bits 0 that should be 1 (not erased): 12",
  };
  ASSERT_GE(lines.size(), expected.size());
  // Only the first seven lines are compared, so the report may go on after them.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
  EXPECT_EQ(verified.sums, datafile::ChecksumsOf(chip)) << "the checksums of what the chip holds";
}

TEST(RunJob, StandardInputAndOutput) {
  const std::vector<std::uint8_t> data = Pattern(0x800, 5);
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  // Nothing reads the pipe yet, so the 0x800 bytes have to fit in its buffer. Closing the write
  // end afterwards lets the job see the end of its input.
  ASSERT_EQ(::write(in[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(in[1]);
  JobRig rig(ChipKind::k2716);
  const JobResult written = rig.Run({"write", "-c", "2716", "-"}, {in[0], 1});
  ::close(in[0]);
  EXPECT_EQ(written.status, kDone);
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x800), AsText(data));

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // The second argument gives the descriptors that "-" stands for, input first and output second.
  const JobResult read = rig.Run({"read", "-c", "2716", "-o", "-", "--format=ihex"}, {0, out[1]});
  ::close(out[1]);
  EXPECT_EQ(read.status, kDone);
  std::string text;
  char chunk[4096];
  // The loop ends at the end of the file, which comes only once the write end is closed. The text
  // is longer than one chunk, so it takes more than one read.
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  EXPECT_EQ(text.substr(0, 9), ":10000000");
  EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");
  // 0x800 bytes at 16 a record are 128 lines, and the end record makes 129.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0x800 / 16 + 1);
}

// A name is echoed in the lines as it was given, but a control character in it (an escape
// sequence, a line end) is shown as '?', so that it reaches no terminal.
TEST(RunJob, ALineNeverCarriesAControlCharacterOfAName) {
  JobRig rig(ChipKind::k2716);
  // Two control characters, ESC and a line end; the printable "[2J" after the ESC stays in the
  // expected line.
  const std::string name = rig.dir / "fw\x1b[2J\nmore.bin";
  const JobResult missing = rig.Run({"write", "-c", "2716", name});
  EXPECT_EQ(ReportLines(missing, rig.options).back(),
            "q19prog: " + (rig.dir / "fw?[2J?more.bin") + ": No such file or directory");
  // Now the file exists under its raw name, so the "loaded" line is checked as well as the error
  // line. Its one byte gives the range 0x0000-0x0000.
  rig.File("fw\x1b[2J\nmore.bin", "\x5A");
  const JobResult loaded = rig.Run({"sum", name});
  EXPECT_EQ(ReportLines(loaded, rig.options).front(), "loaded " + (rig.dir / "fw?[2J?more.bin") + " (bin): 0x0000-0x0000: 1 bytes");
}

TEST(RunJob, IntelHexLinkedHighIsTakenWithFileStart) {
  JobRig rig(ChipKind::k2764);
  // 4 bytes at 0x08000010, through a type 04 record.
  const std::string hex = ":020000040800F2\r\n:0400100001020304E2\r\n:00000001FF\r\n";
  const std::string file = rig.File("fw.hex", hex);
  // Taken as it stands, 0x08000010 is far beyond the 0x2000 bytes of a 2764, so the job fails and
  // points to the option.
  const JobResult missed = rig.Run({"write", "-c", "2764", file});
  EXPECT_EQ(missed.status, kFileError);
  EXPECT_NE(missed.error.find("see --file-start"), std::string::npos);
  const JobResult taken = rig.Run({"write", "-c", "2764", file, "--file-start=0x08000000"});
  EXPECT_EQ(taken.status, kDone);
  // The range runs from the file start to the last byte, 0x08000000-0x08000013, so the 0x10
  // addresses before the data count too.
  EXPECT_EQ(taken.range.RangeLength, 0x14);
  // The four bytes land at chip address 0x10, and the two after them are still erased.
  EXPECT_EQ(testing::Bytes(rig.Image(), 0x16).substr(0x10), std::string("\x01\x02\x03\x04\xFF\xFF", 6));
}

// A signal while the chip works: the card idles before the next byte, nothing is left
// under the output's name, and the status is 128 + the signal.
TEST(RunJob, ASignalIdlesTheCardAtOnce) {
  JobRig writing(ChipKind::k27256);
  writing.watch.stopPhase = "writing";
  writing.watch.stopAfter = 10;
  writing.watch.stopSignal = SIGTERM;
  const JobResult stopped = writing.Run({"write", "-c", "27256", writing.File("d.bin", AsText(Pattern(0x8000)))});
  EXPECT_EQ(stopped.status, 128 + SIGTERM);
  EXPECT_EQ(ResultName(stopped), "interrupted");
  EXPECT_TRUE(writing.Idle());
  EXPECT_EQ(stopped.write->programmed, 10);
  // The simulated card's own record has to agree with the count the job reports.
  EXPECT_EQ(writing.card.Pulses().size(), stopped.write->pulses.total) << "no pulse after the signal";
  // The chip is not read again after a stop, so no checksum claims to be what it holds;
  // those of the erased chip read before the first pulse are out of date.
  EXPECT_FALSE(stopped.sums);
  // The quotes belong to the search: without them "file_checksums", which is expected to be there,
  // would match too.
  EXPECT_EQ(JsonReport(stopped, writing.options).find("\"checksums\""), std::string::npos);
  EXPECT_NE(JsonReport(stopped, writing.options).find("\"file_checksums\""), std::string::npos);

  JobRig reading(ChipKind::k271001);
  reading.watch.stopPhase = "reading";
  reading.watch.stopAfter = 1000;
  const std::string out = reading.dir / "chip.bin";
  const JobResult read = reading.Run({"read", "-c", "271001", "-o", out});
  EXPECT_EQ(read.status, 128 + SIGINT);
  EXPECT_TRUE(reading.Idle());
  // This rig was given no input file, so whatever lies in the folder would have come from the
  // read.
  EXPECT_TRUE(std::filesystem::is_empty(reading.dir.Path())) << "no output, no temporary file";
}

// A FIFO or a device is written as it stands: never renamed over, never replaced.
TEST(RunJob, AFifoOrADeviceIsWrittenInPlace) {
  const std::vector<std::uint8_t> data = Pattern(0x800, 8);
  JobRig rig(ChipKind::k2716, data);
  const std::string fifo = rig.dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing normally waits for a reader, so the reader has to run in a thread
  // of its own before the job starts. It finishes when the job closes its end.
  std::thread reader([&] { got = testing::ReadFile(fifo); });
  const JobResult read = rig.Run({"read", "-c", "2716", "-o", fifo});
  // Joined before `got` is looked at, because the thread writes to it.
  reader.join();
  EXPECT_EQ(read.status, kDone);
  EXPECT_EQ(got, AsText(data));
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  // A rename over the name would have left a regular file here.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.Path()), {}), 1) << "no temporary file";

  // /dev/full as it stands: the write fails and is a file error.
  const JobResult full = rig.Run({"read", "-c", "2716", "-o", "/dev/full"});
  EXPECT_EQ(full.status, kFileError);
  EXPECT_NE(full.error.find("/dev/full"), std::string::npos);
}

TEST(RunJob, ProtectLocksThe8751AndSumsAFile) {
  JobRig rig(ChipKind::k8751);
  const JobResult locked = rig.Run({"protect", "-c", "8751"});
  EXPECT_EQ(locked.status, kDone);
  // The image has one byte more than the 0x1000 of program memory; that last one goes to 00 when
  // the chip is locked.
  ASSERT_EQ(rig.Image().size(), 0x1001u);
  EXPECT_EQ(rig.Image()[0x1000], 0x00);

  const JobResult sum = rig.Run({"sum", rig.File("d.bin", "123456789")});
  EXPECT_EQ(sum.status, kDone);
  // The digits 31 to 39 add up to 9 * 0x35 = 0x1DD. No chip is named, so the sums are those of the
  // file.
  EXPECT_EQ(sum.sums, (datafile::Checksums{0x01DD, 0xCBF43926}));
}

TEST(RunJob, NoCardAnswering) {
  cardsim::CardFaults faults;
  // The chip is erased, so a card that answered would give "done"; the status can come from the
  // missing card alone.
  faults.noCard = true;
  JobRig rig(ChipKind::k2764, {}, faults);
  const JobResult result = rig.Run({"blank", "-c", "2764"});
  EXPECT_EQ(result.status, kCardError);
  EXPECT_EQ(result.error, "no card answers on ports 0x340-0x343");
}

}  // namespace
}  // namespace q19::q19prog
