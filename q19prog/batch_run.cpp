#include "q19prog/batch_run.h"

#include "q19prog/job.h"

namespace q19::q19prog {
namespace {

// Ends the run the way every end must: the card idle, the socket empty.
BatchOutcome finish(BatchStation& station, BatchOutcome outcome) {
  if (std::string error = station.Release(); !error.empty() && outcome.error.empty()) {
    outcome.end = BatchEnd::CardError;
    outcome.error = std::move(error);
  }
  return outcome;
}

}  // namespace

BatchOutcome RunBatch(const BatchLimits& limits, BatchStation& station) {
  BatchOutcome outcome;
  for (unsigned number = 1;; ++number) {
    if (std::string error = station.Release(); !error.empty()) {
      outcome.end = BatchEnd::CardError;
      outcome.error = std::move(error);
      return outcome;
    }
    if (limits.count && number > *limits.count) {
      outcome.end = BatchEnd::CountReached;
      return outcome;
    }
    switch (station.WaitForChip(number)) {
      case ChipWait::ChipIn: break;
      case ChipWait::Stop: outcome.end = BatchEnd::Stopped; return outcome;
      case ChipWait::EndOfInput: outcome.end = BatchEnd::EndOfInput; return outcome;
      case ChipWait::Interrupted: outcome.end = BatchEnd::Interrupted; return outcome;
      case ChipWait::Failed:
        outcome.end = BatchEnd::FileError;
        outcome.error = "standard input cannot be read";
        return outcome;
    }
    if (std::string error = station.Insert(number); !error.empty()) {
      outcome.end = BatchEnd::CardError;
      outcome.error = std::move(error);
      return finish(station, std::move(outcome));
    }
    const ChipRecord chip = station.Program(number);
    outcome.totals.Count(chip);
    if (std::string error = station.Report(chip, outcome.totals); !error.empty()) {
      outcome.end = BatchEnd::FileError;
      outcome.error = std::move(error);
      return finish(station, std::move(outcome));
    }
    if (std::string error = station.CardError(); !error.empty()) {
      outcome.end = BatchEnd::CardError;
      outcome.error = std::move(error);
      return finish(station, std::move(outcome));
    }
    if (station.Interrupted()) {
      outcome.end = BatchEnd::Interrupted;
      return finish(station, std::move(outcome));
    }
    if (!chip.passed && limits.stopOnFail) {
      outcome.end = BatchEnd::FailedChip;
      return finish(station, std::move(outcome));
    }
  }
}

int BatchExitStatus(const BatchOutcome& outcome, int signalStatus) {
  switch (outcome.end) {
    case BatchEnd::Interrupted: return signalStatus;
    case BatchEnd::CardError: return kCardError;
    case BatchEnd::FileError: return kFileError;
    default: return outcome.totals.failed > 0 ? kChipNotAsAsked : kDone;
  }
}

}  // namespace q19::q19prog
