// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program between its arguments and its exit status, for main and for tests.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "cardsim/card_session.h"
#include "chipio/card_ports.h"
#include "portio/clock.h"
#include "q19prog/job.h"
#include "q19prog/progress_line.h"

namespace q19::q19prog {

struct ProgramIo {
  int stdinFd = 0;
  int stdoutFd = 1;
  std::FILE* err = stderr;  // people: progress, results, errors
  std::FILE* out = stdout;  // --json, kinds and --help
  bool errIsTerminal = false;
};

// Ctrl-Z during a job on `card`: served where the job looks at the signals and inside the
// clock's delays; the card is idled, the trace written out and the progress line taken
// off before the process stops, and the card powered up again on the continue.
void ServeStops(ProgressLine& watch, chipio::CardPorts& card, cardsim::CardSession& session, portio::Clock& clock);

// What the emulated card noted about the chip since warning `seen` (a voltage above the
// chip's, a pulse too long, the card left powered, a socket that holds another kind than
// -c names): one note for each kind of warning, and a job that was done is not (status 1).
// The real card tells nothing of the sort. `seen` moves past the warnings taken.
void AddCardNotes(const Options& options, cardsim::CardSession& session, std::size_t& seen, JobResult& result);

// Parses, opens the card the options name, runs the job and prints its result; returns
// the exit status.
int RunProgram(std::span<const std::string_view> args, const ProgramIo& io);

// `status`, or a file error (3) in place of done when what went to standard output did
// not get there: a full disk under `--json > r.json` must not end as done.
int OutputWritten(const ProgramIo& io, int status);
// The same of standard error, which has no other place to say it: a run whose result lines
// did not get there (its reader left: `2>&1 | head -c1`) is a file error.
int ErrorsWritten(const ProgramIo& io, int status);

}  // namespace q19::q19prog
