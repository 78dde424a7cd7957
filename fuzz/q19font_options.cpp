// SPDX-License-Identifier: GPL-3.0-or-later
// q19font's command line from any bytes: it parses into options or one error line without
// a control character, and a convert it takes has its target and a font to read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "q19font/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const auto split = q19::fuzz::SplitArguments(data, size);
  const std::vector<std::string> args(split.begin(), split.end());
  const ParsedOptions parsed = ParseOptions(args);
  bool ok = parsed.options.has_value() == parsed.error.empty();
  for (char c : parsed.error) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  if (parsed.options && parsed.options->command == Command::Convert)
    ok = ok && !parsed.options->output.empty() && !parsed.options->inputs.empty();
  if (!ok) __builtin_trap();
  return 0;
}
