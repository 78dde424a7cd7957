// SPDX-License-Identifier: GPL-3.0-or-later
// A programming voltage above the datasheet's is applied only when asked for twice, and
// what the emulated chip notes about itself reaches the result; every output is a file of
// its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "q19prog/options.h"
#include "q19prog/program.h"
#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

// Checks the program at two depths. The voltage and output tests hand option lists to the parser
// through ParseError and look only at its message, so no job runs. The card note and JSON tests
// use RunQ19prog, which runs the program in this process with two streams caught in temporary
// files, then compare the exit status and search the text for fragments. Each test walks a table
// of cases and prints part of the case when a check fails.
std::string ParseError(std::vector<std::string_view> args) { return ParseOptions(args).error; }

// Too high a voltage alone is refused and the same voltage with --high-vpp passes; --high-vpp
// without --vpp passes on write but not on read. The limit follows the chip, so 25 V is accepted
// for a 2716 and refused for a 27256.
TEST(VoltageGuard, AVppAboveTheDatasheetsIsRefusedUnlessConfirmed) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;  // "" = accepted
  };
  const Case cases[] = {
      {{"write", "-c", "27256", "f", "--vpp=25"},
       "--vpp=25: 25 V is above the 12.5 V the 27256's datasheet asks; --high-vpp applies it all the same"},
      {{"write", "-c", "2764A", "f", "--vpp=21"}, "21 V is above the 12.5 V the 2764A's"},
      {{"protect", "-c", "8751", "--vpp=25"}, "25 V is above the 21 V the 8751's"},
      {{"batch", "-c", "27512", "f", "--vpp=21"}, "21 V is above the 12.5 V the 27512's"},
      {{"write", "-c", "27256", "f", "--vpp=25", "--high-vpp"}, ""},
      {{"write", "-c", "2716", "f", "--vpp=25"}, ""},    // its own
      {{"write", "-c", "2764", "f", "--vpp=12.5"}, ""},  // lower: programs nothing, burns nothing
      {{"write", "-c", "27256", "f", "--high-vpp"}, ""},
      {{"read", "-c", "27256", "-o", "x", "--high-vpp"}, "--high-vpp does not apply to read"},
  };
  for (const Case& c : cases) {
    const std::string error = ParseError(c.args);
    // An accepted case needs this exact check: find returns 0 for an empty fragment, so the search
    // below would pass whatever the message said.
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.args[0] << " " << c.args[2];
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.args[2] << ": " << error;
    }
  }
}

// Most pairs here match as written, but two need more: link.log is a symbolic link to run.log, and
// chip%d.bin becomes chip1.bin when %d is 1.
TEST(OutputsDistinct, NoTwoOutputsNameOneFile) {
  ScratchDir dir;
  const std::string log = dir / "run.log";
  WriteFile(log, "");
  const std::string link = dir / "link.log";
  // Without the link, the --log and --trace case would name two separate files, so the test stops
  // here if it cannot be made.
  ASSERT_EQ(::symlink(log.c_str(), link.c_str()), 0);
  // The table holds views, so these joined strings need names that outlive the loop; a temporary
  // built inside the table would be gone after its initializer.
  const std::string traceLink = "--trace=" + link;
  const std::string logOption = "--log=" + log;
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  const Case cases[] = {
      {{"read", "-c", "2764", "-o", "t.bin", "--card=emu", "--trace=t.bin"}, "-o and --trace name the same file"},
      {{"read", "-c", "2764", "-o", "img", "--card=emu", "--socket=2764:img"}, "-o and the --socket image name the same file"},
      {{"write", "-c", "2764", "f", "--card=emu", "--socket=2764:img", "--trace=img"},
       "--trace and the --socket image name the same file"},
      {{"batch", "-c", "2764", "f", "--log=a", "--json-log=a"}, "--log and --json-log name the same file"},
      {{"batch", "-c", "2764", "f", logOption, traceLink}, "--log and --trace name the same file"},
      {{"batch", "-c", "2764", "f", "--card=emu", "--socket=2764:chip%d.bin", "--log=chip1.bin"},
       "--log and the --socket image name the same file"},
      {{"read", "-c", "2764", "-o", "-", "--trace=-"}, ""},  // standard output is no file here
      {{"write", "-c", "2764", "f", "--card=emu", "--socket=2764:img", "--trace=t"}, ""},
  };
  for (const Case& c : cases) {
    const std::string error = ParseError(c.args);
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.args.back();
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.args.back() << ": " << error;
    }
  }
}

struct ProgramRun {
  int status = 0;
  std::string out;
  std::string err;
};

// The views point into the strings of args, so args must stay unchanged until RunProgram returns.
// The result holds copies of both streams and outlives the temporary files.
ProgramRun RunQ19prog(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ProgramRun run;
  // err stands before out in this list; both are FILE pointers, so swapping them would still
  // compile and turn the stream checks round.
  run.status = RunProgram(views, {0, 1, err, out, false});
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    // Writing left the position after the last byte, and C requires a repositioning call before
    // the same stream is read.
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
    std::fclose(file);
  }
  return run;
}

// The emulated chip tells what the real one cannot: a write it saw go wrong is not done.
TEST(CardNotes, WhatTheEmulatedChipNotesMakesTheRunFail) {
  ScratchDir dir;
  const std::string data = dir / "d.bin";
  WriteFile(data, std::string(64, '\x5A'));
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int status;
    std::string note;    // in the notes; "" = no note of the emulated card
    std::string result;  // the JSON result
  };
  const Case cases[] = {
      {"the datasheet's voltage", {}, 0, "", "\"result\":\"done\""},
      {"25 V on a 27256, confirmed",
       {"--vpp=25", "--high-vpp"},
       1,
       "the emulated chip: 25 V programming voltage on the 27256, which takes 12.5 V: the chip is damaged (",
       "\"result\":\"card warnings\""},
      {"a 2764 in the socket, -c 27256", {"--socket=2764"}, 1, "the emulated socket holds a 2764, not the 27256 of -c",
       "\"result\":\"not programmed\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"write", "-c", "27256", "--card=emu", "--fast", "--json", data};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramRun run = RunQ19prog(args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.out.find(c.result), std::string::npos) << c.what << "\n" << run.out;
    // Both notes in the table contain the word "emulated", so its absence from the output rules
    // out either of them.
    if (c.note.empty()) {
      EXPECT_EQ(run.out.find("emulated"), std::string::npos) << c.what << "\n" << run.out;
    } else {
      EXPECT_NE(run.out.find(c.note), std::string::npos) << c.what << "\n" << run.out;
      EXPECT_NE(run.err.find("q19prog: " + c.note), std::string::npos) << c.what << "\n" << run.err;
    }
  }
  const ProgramRun high = RunQ19prog({"write", "-c", "27256", "--card=emu", "--fast", "--json", "--vpp=25", "--high-vpp", data});
  EXPECT_NE(high.out.find("\"vpp\":25.0,\"vpp_above_datasheet\":true"), std::string::npos) << high.out;
  EXPECT_NE(high.err.find("programming at 25 V, above the 12.5 V the 27256's datasheet asks (--high-vpp)"),
            std::string::npos)
      << high.err;
}

// A job that ends before it gets somewhere writes no field for what it never did: no
// voltage before one was chosen, no conversion where no output was written.
TEST(JsonReport, AJobThatEndedEarlyClaimsNothingItDidNotDo) {
  ScratchDir dir;
  const std::string data = dir / "d.bin";
  WriteFile(data, std::string(16, '\x5A'));
  // Never created, so reading it fails: the cases that use it expect status 3, against 2 for a bad
  // command line.
  const std::string missing = dir / "missing.bin";
  const std::string out = dir / "out.hex";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> absent;
    std::vector<std::string> present;
  };
  // Writing a missing file still reports 21.0 V, because the voltage is chosen before the job
  // fails on the file; a command line error reports the chip kind but no voltage.
  const Case cases[] = {
      {{"write", "-c", "2764", "--card=emu", data, "two.bin"}, 2, {"\"vpp\"", "\"range\""}, {"\"kind\":\"2764\""}},
      {{"protect", "-c", "8751", "--card=emu", "--bogus"}, 2, {"\"vpp\""}, {"\"kind\":\"8751\""}},
      {{"write", "-c", "2764", "--card=emu", "--fast", missing}, 3, {}, {"\"vpp\":21.0"}},
      {{"convert", data}, 2, {"\"converted\""}, {}},
      {{"convert", missing, out}, 3, {"\"converted\""}, {}},
      {{"convert", data, out}, 0, {}, {"\"converted\":{\"format\":\"ihex\",\"start\":0,\"length\":16}"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // --json comes last, after --bogus or a surplus file name, so the report must appear even when
    // an earlier argument is wrong.
    args.push_back("--json");
    const ProgramRun run = RunQ19prog(args);
    EXPECT_EQ(run.status, c.status) << args[0] << "\n" << run.err;
    for (const std::string& field : c.absent) EXPECT_EQ(run.out.find(field), std::string::npos) << run.out;
    for (const std::string& field : c.present) EXPECT_NE(run.out.find(field), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace q19::q19prog
