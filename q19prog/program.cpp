// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/program.h"

#include <algorithm>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include "cardsim/card_session.h"
#include "q19prog/batch_program.h"
#include "q19prog/completion.h"
#include "q19prog/help.h"
#include "q19prog/progress_line.h"
#include "q19prog/report.h"
#include "q19prog/stop_signals.h"

namespace q19::q19prog {
namespace {

// Takes a command line to an exit status. RunProgram answers errors, help and the kinds table
// itself, hands batch to its own program, and runs any other job with or without a card. The job's
// result is then printed, report lines to `err` and answers or JSON to `out`. A status other than
// kDone survives the later steps; trouble in closing the card, in the emulated chip's warnings or
// in flushing the output only replaces kDone.
void Print(const JobResult& result, const Options& options, const ProgramIo& io) {
  for (const std::string& line : ReportLines(result, options)) std::fprintf(io.err, "%s\n", line.c_str());
  std::fputs(AnswerText(result, options).c_str(), io.out);
  if (options.json) std::fprintf(io.out, "%s\n", JsonReport(result, options).c_str());
  std::fflush(io.out);
  std::fflush(io.err);
}

// The job on the card the options name; the card session is closed (the chip image
// written back, the trace closed) before the result is printed.
JobResult RunOnCard(const Options& options, const ProgramIo& io) {
  // In place before the card and its files are opened, until they are closed.
  StopSignals signals;
  // Made before the session and the ports, which work with it by reference, and so destroyed after
  // them.
  auto clock = cardsim::MakeRunClock(options.card);
  cardsim::CardOpen open = cardsim::OpenCard(options.card, *clock);
  if (!open.session) {
    JobResult failed;
    failed.command = options.command;
    failed.kind = options.kind;
    // Follows the shell's convention for a signal: an interrupt, signal 2, gives 130.
    failed.status = open.signal != 0 ? 128 + open.signal : kCardError;
    failed.signal = open.signal;
    failed.error = open.error;
    return failed;
  }
  ProgressLine watch(io.err, io.errIsTerminal && !options.quiet, StopSignals::Flag());
  chipio::CardPorts card(open.session->Bus(), *clock, watch);
  // Must come before RunJob, or a stop request during the job would not idle the card first.
  ServeStops(watch, card, *open.session, *clock);
  JobResult result = RunJob(options, &card, watch, {io.stdinFd, io.stdoutFd});
  // An error the job has already reported, such as one it met itself, is not repeated as a note.
  if (const std::string error = open.session->Close(); !error.empty() && error != result.error) {
    result.notes.push_back(error);
    if (result.status == kDone) result.status = kFileError;
  }
  std::size_t seen = 0;
  // Comes after Close, so that a warning raised while closing would be counted too.
  AddCardNotes(options, *open.session, seen, result);
  return result;
}

}  // namespace

// Appends notes to the result, then compares the count with the one at entry to decide whether the
// status must change.
void AddCardNotes(const Options& options, cardsim::CardSession& session, std::size_t& seen, JobResult& result) {
  cardsim::EmulatedCard* emulator = session.Emulator();
  // No emulator means there are no warnings to take, and the result stays as it is.
  if (emulator == nullptr) return;
  const std::size_t before = result.notes.size();
  // Skipped once `seen` has moved on, so a caller that carries it from chip to chip does not get
  // the socket note again after warnings were taken.
  if (seen == 0 && options.kind != nullptr && options.card.socket &&
      cardsim::KindInfo(*options.card.socket).name != options.kind->name) {
    result.notes.push_back("the emulated socket holds a " + std::string(cardsim::KindInfo(*options.card.socket).name) +
                           ", not the " + std::string(options.kind->name) + " of -c");
  }
  // One note for each kind of warning, however often it came (each pulse at too high a
  // voltage warns again).
  const std::vector<cardsim::Warning>& warnings = emulator->Warnings();
  // A vector, not a map, keeps the kinds in the order in which they first came.
  std::vector<std::pair<cardsim::WarningKind, std::pair<std::string, std::size_t>>> byKind;
  for (std::size_t i = seen; i < warnings.size(); ++i) {
    auto found = std::find_if(byKind.begin(), byKind.end(), [&](const auto& k) { return k.first == warnings[i].kind; });
    if (found == byKind.end()) {
      // The first warning's text stands for its whole kind; later ones only raise the count, so
      // three of a kind end as one note with "(3 times)".
      byKind.push_back({warnings[i].kind, {warnings[i].text, 1}});
    } else {
      ++found->second.second;
    }
  }
  // The maximum keeps `seen` from moving back if the list is shorter than it was.
  seen = std::max(seen, warnings.size());
  for (const auto& [kind, noted] : byKind) {
    std::string note = "the emulated chip: " + noted.first;
    if (noted.second > 1) note += " (" + std::to_string(noted.second) + " times)";
    result.notes.push_back(std::move(note));
  }
  if (result.notes.size() == before) return;
  result.cardWarned = true;
  // A job that already failed keeps its own status, which says more.
  if (result.status == kDone) result.status = kChipNotAsAsked;
}

int OutputWritten(const ProgramIo& io, int status) {
  // ferror also catches a write that failed earlier, which a last flush that succeeds would hide.
  if (std::fflush(io.out) == 0 && std::ferror(io.out) == 0) return status;
  std::fprintf(io.err, "q19prog: standard output: %s\n", std::strerror(errno));
  return status == kDone ? kFileError : status;
}

int ErrorsWritten(const ProgramIo& io, int status) {
  // No message is tried, since standard error is the very stream that failed.
  if (std::fflush(io.err) == 0 && std::ferror(io.err) == 0) return status;
  return status == kDone ? kFileError : status;
}

void ServeStops(ProgressLine& watch, chipio::CardPorts& card, cardsim::CardSession& session, portio::Clock& clock) {
  // The calls nest so that the card is idled first, the line cleared next and the trace flushed
  // last before the process stops; on the continue they unwind in reverse. The callbacks hold
  // references, so `watch`, `card` and `session` must live for as long as a callback can still be
  // called.
  watch.SetSuspend([&watch, &card, &session] {
    card.Suspend([&watch, &session] {
      watch.Pause([&session] {
        session.FlushTrace();
        portio::ProcessSignals::StopUntilContinued();
      });
    });
  });
  // Lets a long delay notice the stop request instead of holding it until the job next looks.
  clock.SetSuspendCheck(portio::ProcessSignals::SuspendFlag(), [&watch] { watch.ServeSuspension(); });
  watch.SetOutputCheck([&session] { return session.TraceError(); });
}

int RunProgram(std::span<const std::string_view> args, const ProgramIo& io) {
  // The shell's completion asks for its words; left out of the help, as it is not for people.
  if (args.size() == 1 && args[0] == "--completion-words") {
    std::fputs(CompletionWords().c_str(), io.out);
    return OutputWritten(io, kDone);
  }
  const ParsedOptions parsed = ParseOptions(args);
  const Options& options = parsed.options;
  if (!parsed.error.empty()) {
    std::fprintf(io.err, "q19prog: %s\n%s\n", parsed.error.c_str(), std::string(kHelpHint).c_str());
    // A script that asked for JSON reads the error as it reads any other result.
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
      // The raw arguments were searched for --json because parsing may have ended before reaching
      // it. The report gets default Options, so only the command and kind come from the faulty
      // line.
      JobResult failed;
      failed.command = options.command;
      failed.kind = options.kind;
      failed.status = kUsage;
      failed.error = parsed.error;
      std::fprintf(io.out, "%s\n", JsonReport(failed, Options{}).c_str());
    }
    return OutputWritten(io, kUsage);
  }
  if (options.help || options.version) {
    std::fputs((options.help ? HelpText(options.command) : VersionText()).c_str(), io.out);
    return OutputWritten(io, kDone);
  }
  if (options.command == Subcommand::Kinds) {
    std::fputs(options.json ? (KindsJson() + "\n").c_str() : KindsTable().c_str(), io.out);
    return OutputWritten(io, kDone);
  }
  if (options.command == Subcommand::Batch) return RunBatchProgram(options, io);
  JobResult result;
  // A sum with a FILE and every convert work on data files alone, so the job gets a null card.
  if ((options.command == Subcommand::Sum && !options.file.empty()) ||
      options.command == Subcommand::Convert) {
    // No card, but a signal still ends the job without leaving a file half written.
    StopSignals signals;
    ProgressLine watch(io.err, false, StopSignals::Flag());
    result = RunJob(options, nullptr, watch, {io.stdinFd, io.stdoutFd});
  } else {
    result = RunOnCard(options, io);
  }
  Print(result, options, io);
  // The inner call runs first and may itself write to standard error, so that stream is checked
  // last.
  return ErrorsWritten(io, OutputWritten(io, result.status));
}

}  // namespace q19::q19prog
