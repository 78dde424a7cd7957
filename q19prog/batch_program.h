// SPDX-License-Identifier: GPL-3.0-or-later
// `q19prog batch`: the production run on the card the options name, its answers from
// standard input, its reports on standard error and in the logs.
#pragma once

#include "portio/clock.h"
#include "q19prog/options.h"
#include "q19prog/program.h"

namespace q19::q19prog {

// Pre: `options` parsed for batch. Returns the exit status.
int RunBatchProgram(const Options& options, const ProgramIo& io);
// The same on `clock`, the card's (tests give a virtual one).
int RunBatchProgram(const Options& options, const ProgramIo& io, portio::Clock& clock);

}  // namespace q19::q19prog
