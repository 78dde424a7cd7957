// SPDX-License-Identifier: GPL-3.0-or-later
// A job's result for people (lines for standard error) and for scripts (one JSON object).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "q19prog/job.h"
#include "q19prog/options.h"

namespace q19::q19prog {

// What the result says in one word or two: "done", "not erased", "verify failed", ...
std::string_view ResultName(const JobResult& result);

// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", or "signal N".
std::string SignalName(int signal);

// "sum 0x0F1E, CRC-32 0x1A2B3C4D", as every result line gives them.
std::string ChecksumText(const datafile::Checksums& sums);

// Why a write left the chip other than asked, in one line: "not erased: ...", "write
// stopped at ...", "verify failed: ... first at ...", "interrupted", or the error; "" when
// the chip is as asked.
std::string WriteFailure(const JobResult& result);

// The lines, without line ends; errors and notes begin with "q19prog: ". Each is Printable.
std::vector<std::string> ReportLines(const JobResult& result, const Options& options);

// `line` with every control character as '?': a file name echoed in it (a line end, an
// escape sequence) must neither break the line nor reach the terminal.
std::string Printable(std::string line);

// What a script captures with $(...): sum's answer, a line with its line end; "" for the
// other subcommands, for a failure and with --json.
std::string AnswerText(const JobResult& result, const Options& options);

// One JSON object, without a line end.
std::string JsonReport(const JobResult& result, const Options& options);

// `q19prog kinds`: a table for people, or JSON.
std::string KindsTable();
std::string KindsJson();

}  // namespace q19::q19prog
