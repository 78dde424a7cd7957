// SPDX-License-Identifier: GPL-3.0-or-later
// q19font: the converter's fonts for today's consoles and tools.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "q19font/commands.h"
#include "q19font/files.h"
#include "q19font/options.h"
#include "q19font/picture.h"
#include "project_version.h"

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

// Standard output, or a line on standard error why it took not all: a report that cannot be
// read is a failure, never a silent one.
bool WriteOut(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  std::fprintf(stderr, "q19font: standard output: %s\n", errno != 0 ? std::strerror(errno) : "cannot be written");
  return false;
}

// show --png: the picture, written whole as every target is.
int WritePicture(const q19::font::Font& font, const q19::font::Options& options) {
  using namespace q19::font;
  const Cell cell = ShowCell(font, options);
  const std::vector<const Glyph*> glyphs = ShownGlyphs(font, options);
  const Picture picture = DrawPicture(glyphs, cell, options.scale.value_or(DefaultScale(cell)));
  const std::string target = options.png == "-" ? "standard output" : options.png;
  if (!picture.error.empty()) {
    std::fprintf(stderr, "q19font: %s: %s; nothing written\n", target.c_str(), picture.error.c_str());
    return 1;
  }
  const WriteResult written = WriteWhole(options.png, picture.png, true);
  if (written.status != WriteStatus::Written) {
    std::fprintf(stderr, "q19font: %s: %s; nothing written\n", target.c_str(), written.error.c_str());
    return 1;
  }
  std::fprintf(stderr, "q19font: %s: PNG, %zu %s in %d x %d cells\n", target.c_str(), glyphs.size(),
               glyphs.size() == 1 ? "glyph" : "glyphs", cell.width, cell.height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace q19::font;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The shell's completion asks for its words; left out of the help, as it is not for people.
  if (args.size() == 1 && args[0] == "--completion-words") return WriteOut(CompletionWords()) ? 0 : 1;
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "q19font: %s\nTry 'q19font --help' for more information.\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = *parsed.options;
  switch (options.command) {
    case Command::Help: return WriteOut(HelpText()) ? 0 : 1;
    case Command::Version: return WriteOut("q19font " + std::string(q19::kProjectVersion) + "\n") ? 0 : 1;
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
      // An empty range draws nothing on the terminal; a picture asked for and not written fails.
      if (options.command == Command::Show && ShownGlyphs(load.font, options).empty()) {
        const bool picture = !options.png.empty();
        std::fprintf(stderr, "q19font: %s: no glyph with a code from %u to %u%s\n", options.inputs[0].c_str(),
                     static_cast<unsigned>(options.range.first), static_cast<unsigned>(options.range.second),
                     picture ? "; nothing written" : "");
        return picture ? 1 : 0;
      }
      if (options.command == Command::Show && !options.png.empty()) return WritePicture(load.font, options);
      const std::string text = options.command == Command::Show
                                   ? RenderShow(load.font, options, Utf8Locale())
                                   : RenderInfo(options.inputs[0], load.font, load.sources[0], options.codePage);
      return WriteOut(text) ? 0 : 1;
    }
  }
  return 2;
}
