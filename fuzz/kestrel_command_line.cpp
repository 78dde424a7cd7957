// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel's command line from any bytes: it runs, helps, shows its version or fails with
// one line that names the program, and a command line it takes passes the card's checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_arguments.h"
#include "kestrel/app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::kestrel;
  const auto args = q19::fuzz::SplitArguments(data, size);
  const CommandLine line = ParseCommandLine(args);
  bool ok = true;
  switch (line.action) {
    case CommandLine::Run: {
      // Every argument was taken: --mono and the last --printer= are what the run gets.
      bool mono = false;
      std::string_view printer;
      for (std::string_view arg : args) {
        if (arg == "--mono") mono = true;
        if (arg.starts_with("--printer=")) printer = arg.substr(10);
      }
      ok = line.error.empty() && q19::cardsim::CheckCardOptions(line.card).empty() &&
           line.run.mono == mono && line.run.printerDestination == printer;
      break;
    }
    case CommandLine::Help:
    case CommandLine::Version:
      ok = line.error.empty();
      break;
    case CommandLine::Fail:
      ok = line.error.starts_with("kestrel: ") && line.error.size() > 9;
      break;
  }
  if (!ok) __builtin_trap();
  return 0;
}
