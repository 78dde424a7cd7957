// SPDX-License-Identifier: GPL-3.0-or-later
// q19font: the converter's fonts for today's consoles and tools.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "q19font/commands.h"
#include "q19font/options.h"

namespace {

void Lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "q19font: %s\n", line.c_str());
}

// Only show asks the locale: whether the terminal takes UTF-8.
bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool WriteOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace q19::font;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "q19font: %s\nTry 'q19font --help' for more information.\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = *parsed.options;
  switch (options.command) {
    case Command::Help: return WriteOut(HelpText()) ? 0 : 1;
    case Command::Version: return WriteOut("q19font " Q19FONT_VERSION "\n") ? 0 : 1;
    case Command::Convert: {
      const ConvertResult result = RunConvert(options);
      Lines(DescribeConvert(options, result));
      return ExitStatus(result.status);
    }
    case Command::Show:
    case Command::Info: {
      const LoadResult load = LoadSources(options);
      if (load.status != RunStatus::Done) {
        Lines(DescribeLoadFailure(load));
        return ExitStatus(load.status);
      }
      const std::string text = options.command == Command::Show
                                   ? RenderShow(load.font, options, Utf8Locale())
                                   : RenderInfo(options.inputs[0], load.font, load.sources[0]);
      if (text.empty())
        std::fprintf(stderr, "q19font: %s: no glyph with a code from %d to %d\n", options.inputs[0].c_str(),
                     options.range.first, options.range.second);
      return WriteOut(text) ? 0 : 1;
    }
  }
  return 2;
}
