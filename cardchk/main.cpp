// SPDX-License-Identifier: GPL-3.0-or-later
// cardchk and cardchk-ru: one source, built twice; the build picks the text table.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "cardchk/program.h"
#include "portio/process_signals.h"
#include "cardchk/texts.h"

namespace {
#if defined(Q19_CARDCHK_RUSSIAN)
constexpr std::string_view kProgram = "cardchk-ru";
constexpr const q19::cardchk::Texts& kTexts = q19::cardchk::kRussianTexts;
#else
constexpr std::string_view kProgram = "cardchk";
constexpr const q19::cardchk::Texts& kTexts = q19::cardchk::kEnglishTexts;
#endif
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Every signal only noted, from the start to the exit.
  q19::portio::ProcessSignals signals;
  int status = 1;
  try {
    status = q19::cardchk::RunProgram(args, kProgram, kTexts);
  } catch (const std::exception& e) {
    // The card was reset and the terminal given back while the exception left them.
    std::fprintf(stderr, "%s: %s\n", kProgram.data(), e.what());
  }
  q19::portio::ProcessSignals::HoldUntilExit();
  return status;
}
