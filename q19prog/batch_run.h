// SPDX-License-Identifier: GPL-3.0-or-later
// The production run: chip after chip, the card idle and the socket empty while the user
// changes chips, each chip checked, programmed, verified, counted and reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "q19prog/batch_log.h"

namespace q19::q19prog {

enum class ChipWait : std::uint8_t {
  ChipIn,       // the user says the chip is in the socket
  Stop,         // q
  EndOfInput,   // a pipe ran dry, or Ctrl-D
  Interrupted,  // a signal while waiting
  Failed,       // the input cannot be read
};

// What the run needs from the card, the user and the reports; the program's station and
// the tests' are the two sides of this seam.
class BatchStation {
 public:
  virtual ~BatchStation() = default;
  // Idles the card (Vcc and Vpp off) and takes the chip out; "" or an error line.
  virtual std::string Release() = 0;
  // Asks for chip `number` and waits for the answer.
  virtual ChipWait WaitForChip(unsigned number) = 0;
  // Chip `number` is in the socket; "" or an error line.
  virtual std::string Insert(unsigned number) = 0;
  // Checks (a chip that is not erased fails unprogrammed), programs, verifies and idles.
  // A signal idles the card at once and fails the chip as "interrupted".
  virtual ChipRecord Program(unsigned number) = 0;
  virtual bool Interrupted() const = 0;
  // The card itself failed on the last chip (no card answers): "" or the error line.
  virtual std::string CardError() const = 0;
  // The result line and the log lines; "" or an error line (a log that cannot be written).
  virtual std::string Report(const ChipRecord& chip, const BatchTotals& totals) = 0;
};

struct BatchLimits {
  std::optional<unsigned> count;  // --count=N: at most N chips; Pre: not 0
  bool stopOnFail = false;        // --stop-on-fail
  unsigned first = 1;             // --first=N: the number of the run's first chip
  std::optional<unsigned> last;   // the highest number a chip may have (its serial number fits)
};

enum class BatchEnd : std::uint8_t {
  CountReached,  // --count chips done
  Stopped,       // the user answered q
  EndOfInput,
  FailedChip,   // --stop-on-fail after a failed chip
  Interrupted,  // a signal, waiting or during a chip
  CardError,    // the card or a chip image failed
  FileError,    // a log that cannot be written, an input that cannot be read
  NoNumberLeft,  // the next chip's serial number would not fit
  NoChipNumberLeft,  // the last chip had the highest number a chip can have
  NotStarted,    // the data, a log or the card failed before the first chip (the program's)
};

struct FailedChip {
  unsigned number = 0;
  std::optional<std::uint64_t> serial;
  std::string reason;
};

struct BatchOutcome {
  BatchTotals totals;
  std::vector<FailedChip> failures;  // in the order they came
  BatchEnd end = BatchEnd::Stopped;
  std::string error;              // for CardError and FileError: one line
  std::optional<unsigned> asked;  // --count
  unsigned Chips() const { return totals.passed + totals.failed; }
  // A run that asked for N chips and ended before the Nth (end of input, q).
  bool ShortOfCount() const { return asked && Chips() < *asked; }
};

BatchOutcome RunBatch(const BatchLimits& limits, BatchStation& station);

// 0 every chip passed, 1 any failed, none was programmed, or fewer than --count were;
// 2 the serial numbers ran out, 3 a file, 4 the card; an interrupted run ends with the
// signal's status, which the caller gives.
int BatchExitStatus(const BatchOutcome& outcome, int signalStatus);

}  // namespace q19::q19prog
