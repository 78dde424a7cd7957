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

constexpr const char* kHelp =
    "usage: q19font convert IN... -o OUT [--to=FORMAT] [--height=16|14|8] [--psf2]\n"
    "                       [--unicode=cp866] [--force]\n"
    "       q19font show FILE [--range=A-B] [--height=16|14|8]\n"
    "       q19font info FILE\n"
    "\n"
    "Fonts: PSF 1 and 2 (also gzip compressed), BDF, and the converter's LaserJet soft\n"
    "fonts, text fonts and raw 8 x 16, 8 x 14 and 8 x 8 screen fonts; a source's format is\n"
    "told by its content, a target's by --to (psf, bdf, laserjet, text, screen) or its\n"
    "extension (.psf, .bdf, .lj, .txt, .fnt; .gz compresses).\n"
    "\n"
    "  convert        read every IN in order into one font (later glyphs replace earlier\n"
    "                 ones, as gx_vga16 merges its sources) and write OUT whole\n"
    "  show           draw the glyphs, eight to a row, each code above its glyph\n"
    "  info           format, cell, glyphs, codes, descriptor fields, BEFORE and BEHIND\n"
    "\n"
    "  -o, --output=OUT   the target; - is standard output\n"
    "  --to=FORMAT        the target's format, whatever its name says\n"
    "  --height=N         the cell's height (16, 14 or 8); larger glyphs are cut to it\n"
    "  --psf2             PSF 2 even for 256 glyphs of 8 pixels' width\n"
    "  --unicode=cp866    a Unicode table of code page 866 in the PSF target\n"
    "  -f, --force        replace an existing target\n"
    "  --range=A-B        the codes to show (decimal or 0x)\n"
    "  --                 the arguments after it are file names; - is standard input\n"
    "\n"
    "Exit status: 0 done, 1 a refused or failed conversion, 2 a usage error.\n";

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
    case Command::Help: return WriteOut(kHelp) ? 0 : 1;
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
