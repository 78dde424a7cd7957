// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_program.h"

#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "cardsim/card_session.h"
#include "q19prog/batch_answer.h"
#include "q19prog/batch_log.h"
#include "q19prog/batch_run.h"
#include "q19prog/batch_summary.h"
#include "q19prog/program.h"
#include "q19prog/progress_line.h"
#include "q19prog/report.h"
#include "q19prog/stamp_options.h"
#include "q19prog/stop_signals.h"

namespace q19::q19prog {
namespace {

constexpr const char* kNotAnAnswer =
    "q19prog: not an answer: an empty line (Enter) for the next chip, q to stop";

// The program's side of the run: the card and its session, the user at standard input,
// the result lines and the logs.
class CardStation final : public BatchStation {
 public:
  CardStation(const Options& options, const ProgramIo& io, const WriteData& data,
              cardsim::CardSession& session, portio::Clock& clock, ProgressLine& watch, AppendLog& log,
              AppendLog& jsonLog)
      : options_(options),
        io_(io),
        data_(data),
        session_(session),
        clock_(clock),
        watch_(watch),
        log_(log),
        jsonLog_(jsonLog),
        card_(session.Bus(), clock, watch),
        answers_(io.stdinFd, StopSignals::Signals(), [this] {
          watch_.ServeSuspension();
          return *StopSignals::Flag() != 0;
        }) {
    card_.SelectChipType(options.kind->type);
    card_.SelectVpp(options.vpp.value_or(options.kind->vpp));
    ServeStops(watch_, card_, session_, clock_);
  }
  ~CardStation() override { clock_.SetSuspendCheck(nullptr, nullptr); }

  // The probe before anything else is sent to the ports; it leaves the card idle.
  bool CardAnswers() { return card_.DetectCard(); }

  std::string Release() override {
    card_.CardIdle();
    return session_.TakeChipOut();
  }

  ChipWait WaitForChip(unsigned number) override {
    session_.FlushTrace();
    const bool terminal = answers_.IsTerminal();
    while (true) {
      if (terminal) {
        answers_.DropTypeAhead();
        std::fprintf(io_.err, "put chip %u in the socket, then press Enter (q to stop) ", number);
      }
      std::fflush(io_.err);
      const AnswerLine line = answers_.Next();
      if (terminal && line.status != AnswerStatus::Line) std::fputc('\n', io_.err);  // after the prompt
      switch (line.status) {
        case AnswerStatus::EndOfInput: return ChipWait::EndOfInput;
        case AnswerStatus::Interrupted: return ChipWait::Interrupted;
        case AnswerStatus::Failed: return ChipWait::Failed;
        case AnswerStatus::Line: break;
      }
      switch (ParseAnswer(line.text)) {
        case Answer::NextChip: return ChipWait::ChipIn;
        case Answer::Stop: return ChipWait::Stop;
        case Answer::Unclear: std::fprintf(io_.err, "%s\n", kNotAnAnswer); break;
      }
    }
  }

  std::string Insert(unsigned number) override { return session_.PutChipIn(number); }

  ChipRecord Program(unsigned number) override {
    const std::int64_t start = clock_.NowMicros();
    const double stoppedBefore = watch_.StoppedSeconds();  // Ctrl-Z: not the chip's time
    JobResult result = WriteLoaded(options_, data_, card_, watch_, SerialOfChip(options_, number));
    AddCardNotes(options_, session_, warningsSeen_, result);
    ChipRecord chip;
    chip.number = number;
    chip.serial = result.serial;
    chip.kind = std::string(options_.kind->name);
    chip.passed = result.status == kDone;
    chip.reason = WriteFailure(result);
    if (!chip.passed && chip.reason.empty() && !result.notes.empty()) chip.reason = result.notes.back();
    if (result.signal == 0) chip.sums = result.sums;  // an interrupted chip is not read again
    if (result.write) chip.pulses = result.write->pulses.total;
    chip.seconds = static_cast<double>(clock_.NowMicros() - start) / 1e6 - (watch_.StoppedSeconds() - stoppedBefore);
    cardError_ = result.status == kCardError ? result.error : std::string();
    for (const std::string& note : result.notes) {
      if (notesShown_.insert(note).second) std::fprintf(io_.err, "q19prog: %s\n", note.c_str());
    }
    return chip;
  }

  bool Interrupted() const override { return *StopSignals::Flag() != 0; }
  std::string CardError() const override { return cardError_; }

  // The logs first, on the disk before anything else is said of the chip: a run cut off
  // after the result line (its reader gone, a signal) has the chip in its log all the same.
  std::string Report(const ChipRecord& chip, const BatchTotals& totals) override {
    const std::string time = IsoTimeNow();
    std::string error;
    if (log_.IsOpen()) error = log_.Append(LogLine(time, chip));
    if (error.empty() && jsonLog_.IsOpen()) error = jsonLog_.Append(JsonLogLine(time, chip));
    std::fprintf(io_.err, "%s\n", ResultLine(chip, totals).c_str());
    std::fflush(io_.err);
    return error;
  }

 private:
  const Options& options_;
  const ProgramIo& io_;
  const WriteData& data_;
  cardsim::CardSession& session_;
  portio::Clock& clock_;
  ProgressLine& watch_;
  AppendLog& log_;
  AppendLog& jsonLog_;
  chipio::CardPorts card_;
  AnswerReader answers_;
  std::string cardError_;
  std::set<std::string> notesShown_;
  std::size_t warningsSeen_ = 0;  // the emulated card's warnings told so far  // a note (the voltage chosen) is said once, not per chip
};

// The run's last line: how it ended and the totals.
void PrintEnd(const BatchOutcome& outcome, const Options& options, const ProgramIo& io) {
  if (!outcome.error.empty()) std::fprintf(io.err, "q19prog: %s\n", Printable(outcome.error).c_str());
  if (outcome.end == BatchEnd::Interrupted) {
    std::fprintf(io.err, "q19prog: stopped by %s; the card is idle\n",
                 SignalName(*StopSignals::Flag()).c_str());
  }
  if (outcome.end == BatchEnd::NoNumberLeft) {
    const unsigned next = outcome.totals.passed + outcome.totals.failed + options.first;
    std::fprintf(io.err, "q19prog: chip %u's serial number would not fit in --serial=%s, which holds at most %llu\n",
                 next, SerialFieldText(*options.serial).c_str(),
                 static_cast<unsigned long long>(datafile::LargestSerial(*options.serial)));
  }
  if (outcome.end == BatchEnd::NoChipNumberLeft) {
    std::fprintf(io.err, "q19prog: chip %u has the highest number a chip can have; the run ends there\n",
                 std::numeric_limits<unsigned>::max());
  }
  std::fprintf(io.err, "batch: %s\n", SummaryText(outcome).c_str());
  std::fflush(io.err);
}

// "" or the error line of the log that cannot be opened.
std::string OpenLogs(const Options& options, AppendLog& log, AppendLog& jsonLog) {
  if (!options.log.empty()) {
    if (std::string error = log.Open(options.log, LogHeader()); !error.empty()) return error;
  }
  if (!options.jsonLog.empty()) return jsonLog.Open(options.jsonLog, {});
  return {};
}

}  // namespace

int RunBatchProgram(const Options& options, const ProgramIo& io) {
  return RunBatchProgram(options, io, *cardsim::MakeRunClock(options.card));
}

namespace {

// A run that ends before its first chip, with the status and the line that say why.
int EndsBeforeTheFirstChip(const Options& options, const ProgramIo& io, int status, const std::string& error,
                           bool printError = true) {
  if (printError) std::fprintf(io.err, "q19prog: %s\n", Printable(error).c_str());
  if (!options.json) return status;
  BatchOutcome outcome;
  outcome.end = BatchEnd::NotStarted;
  outcome.error = error;
  outcome.asked = options.count;
  std::fprintf(io.out, "%s\n", JsonSummary(outcome, options, status, 0).c_str());
  return OutputWritten(io, status);
}

// A run that goes on after a break says where it starts, on standard error and in the log.
std::string SayWhereItStarts(const Options& options, const ProgramIo& io, AppendLog& log) {
  if (options.first == 1) return {};
  const std::optional<std::uint64_t> serial = SerialOfChip(options, options.first);
  std::fprintf(io.err, "batch: going on from chip %u%s\n", options.first,
               serial ? (", serial " + std::to_string(*serial)).c_str() : "");
  return log.IsOpen() ? log.Append(ResumeLogLine(IsoTimeNow(), options.first, serial)) : std::string();
}

}  // namespace

int RunBatchProgram(const Options& options, const ProgramIo& io, portio::Clock& clock) {
  // What the load took, said once for the whole run (or why it failed).
  const WriteData data = LoadWriteData(options, {io.stdinFd, io.stdoutFd});
  for (const std::string& line : ReportLines(data.loaded, options))
    std::fprintf(io.err, "%s\n", line.c_str());
  if (!data.data) return EndsBeforeTheFirstChip(options, io, data.loaded.status, data.loaded.error, false);
  AppendLog log;
  AppendLog jsonLog;
  StopSignals signals;  // before the card and its files are opened, until they are closed
  if (std::string error = OpenLogs(options, log, jsonLog); !error.empty()) {
    const int signal = *StopSignals::Flag();
    return EndsBeforeTheFirstChip(options, io, signal != 0 ? 128 + signal : kFileError, error);
  }
  // The socket stays empty until the first chip goes in: a run stopped at its first
  // prompt leaves no image behind.
  cardsim::CardOpen open = cardsim::OpenCard(options.card, clock, cardsim::FirstChip::Later);
  if (!open.session)
    return EndsBeforeTheFirstChip(options, io, open.signal != 0 ? 128 + open.signal : kCardError, open.error);
  ProgressLine watch(io.err, io.errIsTerminal && !options.quiet, StopSignals::Flag());
  CardStation station(options, io, data, *open.session, clock, watch, log, jsonLog);
  if (!station.CardAnswers()) {
    return EndsBeforeTheFirstChip(options, io, kCardError, "no card answers on ports 0x340-0x343");
  }
  if (std::string error = SayWhereItStarts(options, io, log); !error.empty())
    return EndsBeforeTheFirstChip(options, io, kFileError, error);
  const BatchOutcome outcome =
      RunBatch({options.count, options.stopOnFail, options.first, LastNumberedChip(options)}, station);
  const int signal = outcome.end == BatchEnd::Interrupted ? *StopSignals::Flag() : 0;
  int status = BatchExitStatus(outcome, 128 + signal);
  PrintEnd(outcome, options, io);
  if (const std::string error = open.session->Close(); !error.empty()) {
    std::fprintf(io.err, "q19prog: %s\n", Printable(error).c_str());
    if (status == kDone) status = kFileError;
  }
  if (options.json) {
    std::fprintf(io.out, "%s\n", JsonSummary(outcome, options, status, signal).c_str());
    status = OutputWritten(io, status);
  }
  return ErrorsWritten(io, status);
}

}  // namespace q19::q19prog
