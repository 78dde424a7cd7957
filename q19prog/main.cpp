// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog: parse, run, print, exit status.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/standard_fds.h"
#include "portio/process_signals.h"
#include "q19prog/program.h"

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard descriptor must not become the chip image.
  if (!q19::fileio::HoldStandardDescriptors()) return q19::q19prog::kFileError;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Every signal only noted, from the start to the exit: the first one decides the status.
  q19::portio::ProcessSignals signals;
  int status = q19::q19prog::kCardError;
  try {
    status = q19::q19prog::RunProgram(args, {0, 1, stderr, stdout, ::isatty(2) == 1});
  } catch (const std::exception& e) {
    // The card was idled while the exception left the job.
    std::fprintf(stderr, "q19prog: %s\n", e.what());
  }
  q19::portio::ProcessSignals::HoldUntilExit();
  return status;
}
