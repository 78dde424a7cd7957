// SPDX-License-Identifier: GPL-3.0-or-later
// cardchk's command line from any bytes: it runs, helps or fails with a reason, and a
// command line it takes passes the card's checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardchk/program.h"
#include "fuzz/fuzz_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::cardchk;
  const auto args = q19::fuzz::SplitArguments(data, size);
  const CommandLine line = ParseCommandLine(args);
  bool ok = true;
  switch (line.action) {
    case CommandLine::Run:
      ok = line.error.empty() && q19::cardsim::CheckCardOptions(line.card).empty();
      break;
    case CommandLine::Help:
      ok = line.error.empty();
      break;
    case CommandLine::Fail:
      ok = !line.error.empty();
      break;
  }
  if (!ok) __builtin_trap();
  return 0;
}
