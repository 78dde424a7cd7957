// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_run.h"

#include "q19prog/job.h"

namespace q19::q19prog {
namespace {

BatchOutcome& End(BatchOutcome& outcome, BatchEnd end, std::string error = {}) {
  outcome.end = end;
  outcome.error = std::move(error);
  return outcome;
}

BatchEnd EndOfWait(ChipWait wait) {
  switch (wait) {
    case ChipWait::Stop: return BatchEnd::Stopped;
    case ChipWait::EndOfInput: return BatchEnd::EndOfInput;
    case ChipWait::Interrupted: return BatchEnd::Interrupted;
    case ChipWait::Failed:
    case ChipWait::ChipIn: break;
  }
  return BatchEnd::FileError;
}

// The run ends after a chip: false, for OneChip to return.
bool EndsHere(BatchOutcome& outcome, BatchEnd end, std::string error = {}) {
  End(outcome, end, std::move(error));
  return false;
}

// Chip `number` from the moment it is in the socket to its report. Returns true when the
// run goes on; otherwise `outcome` says why it ends.
bool OneChip(unsigned number, const BatchLimits& limits, BatchStation& station, BatchOutcome& outcome) {
  if (std::string error = station.Insert(number); !error.empty())
    return EndsHere(outcome, BatchEnd::CardError, error);
  const ChipRecord chip = station.Program(number);
  outcome.totals.Count(chip);
  if (!chip.passed) outcome.failures.push_back({chip.number, chip.serial, chip.reason});
  if (std::string error = station.Report(chip, outcome.totals); !error.empty()) {
    return EndsHere(outcome, BatchEnd::FileError, error);
  }
  if (std::string error = station.CardError(); !error.empty())
    return EndsHere(outcome, BatchEnd::CardError, error);
  if (station.Interrupted()) return EndsHere(outcome, BatchEnd::Interrupted);
  if (!chip.passed && limits.stopOnFail) return EndsHere(outcome, BatchEnd::FailedChip);
  return true;
}

}  // namespace

BatchOutcome RunBatch(const BatchLimits& limits, BatchStation& station) {
  BatchOutcome outcome;
  outcome.asked = limits.count;
  for (unsigned number = limits.first;; ++number) {
    if (std::string error = station.Release(); !error.empty())
      return End(outcome, BatchEnd::CardError, error);
    if (limits.count && outcome.Chips() >= *limits.count) return End(outcome, BatchEnd::CountReached);
    if (limits.last && number > *limits.last) return End(outcome, BatchEnd::NoNumberLeft);
    // Past the highest number the run ends rather than wrapping round to chip 0 and chip 1's image.
    if (number < limits.first) return End(outcome, BatchEnd::NoChipNumberLeft);
    const ChipWait wait = station.WaitForChip(number);
    if (wait == ChipWait::Failed) return End(outcome, BatchEnd::FileError, "standard input cannot be read");
    if (wait != ChipWait::ChipIn) return End(outcome, EndOfWait(wait));
    if (!OneChip(number, limits, station, outcome)) {
      // Every end after a chip leaves the card idle and the socket empty.
      if (std::string error = station.Release(); !error.empty() && outcome.error.empty()) {
        End(outcome, BatchEnd::CardError, error);
      }
      return outcome;
    }
  }
}

int BatchExitStatus(const BatchOutcome& outcome, int signalStatus) {
  switch (outcome.end) {
    case BatchEnd::Interrupted: return signalStatus;
    case BatchEnd::CardError: return kCardError;
    case BatchEnd::FileError: return kFileError;
    case BatchEnd::NoNumberLeft:
    case BatchEnd::NoChipNumberLeft: return kUsage;
    default: break;
  }
  const bool allAsked = outcome.Chips() > 0 && !outcome.ShortOfCount();
  return outcome.totals.failed == 0 && allAsked ? kDone : kChipNotAsAsked;
}

}  // namespace q19::q19prog
