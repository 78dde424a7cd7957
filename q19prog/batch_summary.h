// SPDX-License-Identifier: GPL-3.0-or-later
// What a production run says at its end: the line after "batch: " on standard error, and
// with --json one object on standard output.
#pragma once

#include <string>
#include <string_view>

#include "q19prog/batch_run.h"
#include "q19prog/options.h"

namespace q19::q19prog {

// "3 passed, 1 failed", then what was not done ("; 2 of the 6 chips asked for not done",
// "; no chip programmed") and the serial numbers given ("; serial numbers 1041 to 1044").
std::string SummaryText(const BatchOutcome& outcome);

// "count reached", "stopped", "end of input", "failed chip", "interrupted", "card error",
// "file error", "no serial number left", "no chip number left", "not started".
std::string_view EndName(BatchEnd end);

// The run as one JSON object, without a line end; `status` is the exit status, `signal`
// the signal that ended it (0 for none).
std::string JsonSummary(const BatchOutcome& outcome, const Options& options, int status, int signal);

}  // namespace q19::q19prog
