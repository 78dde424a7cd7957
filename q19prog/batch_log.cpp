// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/write_all.h"
#include "portio/process_signals.h"
#include "q19prog/json_writer.h"
#include "q19prog/report.h"

namespace q19::q19prog {
namespace {

// Turns the record of one chip into a result line with running totals, a tab-separated line or a
// JSON object, and appends lines to a log file. The line builders take the time as ready text and
// touch no file, so they can be used without a log. AppendLog needs a successful Open before
// Append, and Open itself uses Append for the header. Both return an empty string on success and
// an error line otherwise.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// One decimal is kept for people to read: 0.04 becomes "0.0". The JSON line passes the number on
// unrounded.
std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A reason is one field of one line whatever it holds.
std::string OneField(const std::string& text) {
  std::string field = text;
  for (char& c : field) {
    // A tab would shift the columns after it and a line end would start a new record.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

}  // namespace

void BatchTotals::Count(const ChipRecord& chip) {
  ++(chip.passed ? passed : failed);
  // Failed chips count here too if they have a serial number. The first one stays and the last one
  // moves with each call, so they follow the order of counting, not the size of the numbers.
  if (!chip.serial) return;
  if (!firstSerial) firstSerial = chip.serial;
  lastSerial = chip.serial;
}

std::string BatchTotals::Text() const {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
}

std::string IsoTime(const std::tm& local, long utcOffsetSeconds) {
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const char sign = utcOffsetSeconds < 0 ? '-' : '+';
  // The sign is taken off first, so that neither the division nor the remainder is negative:
  // -12600 s gives 210 minutes, printed as "-03:30".
  const long offset = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
  return std::string(date) + zone;
}

std::string IsoTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return IsoTime(local, local.tm_gmtoff);
}

std::string ResultLine(const ChipRecord& chip, const BatchTotals& totals) {
  std::string line = "chip " + std::to_string(chip.number);
  if (chip.serial) line += ", serial " + std::to_string(*chip.serial);
  line += chip.passed ? ": passed" : ": failed";
  if (!chip.reason.empty()) line += ", " + OneField(chip.reason);
  line += "; ";
  if (chip.sums) line += ChecksumText(*chip.sums) + ", ";
  line += std::to_string(chip.pulses) + (chip.pulses == 1 ? " pulse, " : " pulses, ");
  return line + Seconds(chip.seconds) + " s; " + totals.Text();
}

std::string LogHeader() { return "# time\tchip\tkind\tresult\treason\tcrc32\tsum\tpulses\tseconds\tserial\n"; }

std::string ResumeLogLine(const std::string& time, unsigned first, std::optional<std::uint64_t> serial) {
  return "# " + time + "\tgoing on from chip " + std::to_string(first) +
         (serial ? ", serial " + std::to_string(*serial) : std::string()) + "\n";
}

std::string LogLine(const std::string& time, const ChipRecord& chip) {
  // A missing value becomes "-", never an empty field, so a line has the same ten columns as
  // LogHeader names. A new column must go into both, at the same place.
  const std::string reason = chip.reason.empty() ? "-" : OneField(chip.reason);
  const std::string crc = chip.sums ? Hex(chip.sums->crc32, 8) : "-";
  const std::string sum = chip.sums ? Hex(chip.sums->sum16, 4) : "-";
  return time + '\t' + std::to_string(chip.number) + '\t' + OneField(chip.kind) + '\t' +
         (chip.passed ? "pass" : "fail") + '\t' + reason + '\t' + crc + '\t' + sum + '\t' +
         std::to_string(chip.pulses) + '\t' + Seconds(chip.seconds) + '\t' +
         (chip.serial ? std::to_string(*chip.serial) : std::string("-")) + '\n';
}

std::string JsonLogLine(const std::string& time, const ChipRecord& chip) {
  JsonWriter json;
  json.Open()
      .Member("time", time)
      .Member("chip", std::int64_t{chip.number});
  // A missing value is written as null, not left out, so each object has the same ten keys in the
  // same order.
  if (chip.serial)
    json.Member("serial", *chip.serial);
  else
    json.Null("serial");
  json.Member("kind", chip.kind)
      .Member("result", chip.passed ? "pass" : "fail");
  if (chip.reason.empty())
    json.Null("reason");
  else
    json.Member("reason", chip.reason);
  if (chip.sums)
    json.Member("crc32", std::int64_t{chip.sums->crc32}).Member("sum16", std::int64_t{chip.sums->sum16});
  else
    json.Null("crc32").Null("sum16");
  json.Member("pulses", static_cast<std::int64_t>(chip.pulses)).Member("seconds", chip.seconds);
  return json.Close().Text() + "\n";
}

AppendLog::~AppendLog() = default;

std::string AppendLog::Open(const std::string& path, const std::string& header) {
  path_ = path;
  // A link to nothing is refused as every output refuses it, not made into its target.
  struct stat link {};
  // lstat looks at the link itself while access follows it, so ENOENT here means that the target
  // is missing. Other errors are left for open to report.
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::access(path.c_str(), F_OK) != 0 &&
      errno == ENOENT) {
    return "log " + path + ": a link to a missing file";
  }
  // A FIFO's open waits for its reader; a termination signal ends the wait, and one
  // noted before it (during the data file's load) ends it before it begins.
  for (;;) {
    if (portio::ProcessSignals::Termination() != 0) return "log " + path + ": no reader came";
    // O_APPEND puts each write at the end of the file as it is at that moment, also when another
    // run has made it longer.
    fd_.Reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd_.IsOpen() || errno != EINTR) break;
    if (portio::ProcessSignals::Termination() != 0) return "log " + path + ": no reader came";
  }
  if (!fd_.IsOpen()) return "log " + path + ": " + std::strerror(errno);
  struct stat status {};
  // Only an empty regular file gets the header: a log that is continued already has one, and a
  // pipe or a device gets none.
  if (::fstat(fd_.Get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0 && !header.empty()) {
    return Append(header);
  }
  return {};
}

std::string AppendLog::Append(const std::string& line) {
  // One write per line: a line is never split between two runs appending to one log. A
  // write cut short (a full disk) is taken back, so that a line is whole or absent.
  struct stat before {};
  const bool regular = ::fstat(fd_.Get(), &before) == 0 && S_ISREG(before.st_mode);
  if (const int error = fileio::WriteAll(fd_.Get(), line); error != 0) {
    struct stat after {};
    // Only a partly written line is cut off: with 12 bytes before and a line of 32, sizes from 13
    // to 43 go back to 12, while 12 and 44 are left alone.
    if (regular && ::fstat(fd_.Get(), &after) == 0 && after.st_size > before.st_size &&
        after.st_size < before.st_size + static_cast<off_t>(line.size())) {
      // The result does not matter to the caller, who is told of the failed write in any case; its
      // code was kept in `error`, out of reach of the errno these calls may set.
      [[maybe_unused]] const int ignored = ::ftruncate(fd_.Get(), before.st_size);
    }
    return "log " + path_ + ": " + std::strerror(error);
  }
  // A log on a pipe or a terminal has no disk to wait for.
  if (::fdatasync(fd_.Get()) != 0 && errno != EINVAL && errno != EROFS)
    return "log " + path_ + ": " + std::strerror(errno);
  return {};
}

}  // namespace q19::q19prog
