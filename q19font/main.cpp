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

namespace {

constexpr const char* kHelp =
    "usage: q19font convert IN... -o OUT [--to=FORMAT] [--height=16|14|8] [--size=WxH]\n"
    "                       [--psf2] [--unicode=PAGE] [--codepage=PAGE] [--layout=PAGE] [--force]\n"
    "       q19font show FILE [--range=A-B] [--height=16|14|8] [--png=OUT.png [--scale=N]]\n"
    "       q19font info FILE [--codepage=PAGE]\n"
    "\n"
    "Fonts: PSF 1 and 2 (also gzip compressed), BDF, PCF (.pcf, .pcf.gz), TrueType and\n"
    "OpenType, and the converter's LaserJet soft fonts, text fonts and raw 8 x 16, 8 x 14\n"
    "and 8 x 8 screen fonts; a source's format is told by its content, a target's by --to\n"
    "(psf, bdf, laserjet, text, screen) or its extension (.psf, .psfu, .bdf, .lj, .txt,\n"
    ".fnt; .gz compresses).\n"
    "\n"
    "  convert        read every IN in order into one font (later glyphs replace earlier\n"
    "                 ones, as gx_vga16 merges its sources) and write OUT whole\n"
    "  show           draw the glyphs, eight to a row, each code above its glyph\n"
    "  info           format, cell, glyphs, codes, descriptor fields, BEFORE and BEHIND\n"
    "\n"
    "  -o, --output=OUT   the target; - is standard output\n"
    "  --to=FORMAT        the target's format, whatever its name says\n"
    "  --height=N         the cell's height (16, 14 or 8); larger glyphs are cut to it\n"
    "  --size=WxH         the cell an outline font is drawn into (8x16 unless given)\n"
    "  --psf2             PSF 2 even for 256 glyphs of 8 pixels' width\n"
    "  --codepage=PAGE    the characters of a source of codes only (cp866 unless given;\n"
    "                     cp437, cp850, koi8-r, iso8859-5, ... as iconv names them)\n"
    "  --unicode=PAGE     as --codepage, and a Unicode table in the PSF target\n"
    "  --layout=PAGE      a PSF or BDF target of the page's characters in its order\n"
    "  -f, --force        replace an existing target\n"
    "  --range=A-B        the codes to show (decimal or 0x)\n"
    "  --png=OUT.png      draw the glyphs into a PNG picture instead of the terminal\n"
    "  --scale=N          the picture's pixels per glyph pixel (1 to 16)\n"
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
  std::fprintf(stderr, "q19font: %s: PNG, %zu glyphs in %d x %d cells\n", target.c_str(), glyphs.size(), cell.width,
               cell.height);
  return 0;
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
      if (options.command == Command::Show && ShownGlyphs(load.font, options).empty()) {
        std::fprintf(stderr, "q19font: %s: no glyph with a code from %u to %u\n", options.inputs[0].c_str(),
                     static_cast<unsigned>(options.range.first), static_cast<unsigned>(options.range.second));
        return 0;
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
