// SPDX-License-Identifier: GPL-3.0-or-later
// What a production run records of each chip: the result line on standard error with the
// running totals, and the lines of --log (tab-separated) and --json-log (JSON lines),
// appended and flushed as each chip ends so that an interrupted run keeps every one.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "datafile/checksums.h"
#include "fileio/unique_fd.h"

namespace q19::q19prog {

struct ChipRecord {
  unsigned number = 0;  // counted from 1
  std::optional<std::uint64_t> serial;  // the serial number written into it (--serial)
  std::string kind;     // as -c takes it
  bool passed = false;
  std::string reason;                       // why it failed; "" when it passed
  std::optional<datafile::Checksums> sums;  // of what the chip holds; none when it was not read
  std::uint64_t pulses = 0;                 // programming pulses given
  double seconds = 0;                       // from the chip's start to its end
};

struct BatchTotals {
  unsigned passed = 0;
  unsigned failed = 0;
  std::optional<std::uint64_t> firstSerial;  // of the chips counted
  std::optional<std::uint64_t> lastSerial;

  void Count(const ChipRecord& chip);
  std::string Text() const;  // "12 passed, 1 failed"
};

// ISO 8601 local time with its offset from UTC: 2027-01-02T17:45:09+01:00.
std::string IsoTime(const std::tm& local, long utcOffsetSeconds);
std::string IsoTimeNow();

// "chip 3: failed, not erased: ...; sum 0x0F1E, CRC-32 0x1A2B3C4D, 0 pulses, 0.4 s; 2 passed, 1 failed",
// "chip 41, serial 1041: passed; ..." with a serial number.
std::string ResultLine(const ChipRecord& chip, const BatchTotals& totals);
// One --log line with its LF: time, chip, kind, pass|fail, reason (- when none), CRC-32
// and sum (0x hexadecimal; - when not read), pulses, seconds, serial number (decimal; -
// when none), separated by tabs.
std::string LogLine(const std::string& time, const ChipRecord& chip);
// The --log line of a run that goes on from chip `first` (--first), with its LF; a
// comment, as the header is.
std::string ResumeLogLine(const std::string& time, unsigned first, std::optional<std::uint64_t> serial);
// The first line of a new --log file, naming the columns.
std::string LogHeader();
// One --json-log line with its LF; the checksums are numbers, as in --json, or null.
std::string JsonLogLine(const std::string& time, const ChipRecord& chip);

// A log file opened for appending; every line goes to the disk before append() returns.
class AppendLog {
 public:
  AppendLog() = default;
  AppendLog(const AppendLog&) = delete;
  AppendLog& operator=(const AppendLog&) = delete;
  ~AppendLog();

  // Opens or creates `path`; `header` is written first when the file is new or empty.
  // Returns "" or an error line naming the file.
  std::string Open(const std::string& path, const std::string& header);
  bool IsOpen() const { return fd_.IsOpen(); }
  std::string Append(const std::string& line);

 private:
  fileio::UniqueFd fd_;
  std::string path_;
};

}  // namespace q19::q19prog
