// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/options.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "cli/number.h"
#include "cli/option_parser.h"

namespace q19::font {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<Command> CommandOf(const std::string& word) {
  if (word == "convert") return Command::Convert;
  if (word == "show") return Command::Show;
  if (word == "info") return Command::Info;
  if (word == "help" || word == "--help" || word == "-h") return Command::Help;
  if (word == "--version") return Command::Version;
  return std::nullopt;
}

std::optional<std::pair<int, int>> ParseRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  const auto first = cli::ParseNumber(text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : cli::ParseNumber(text.substr(dash + 1));
  if (!first || !last || *last > 255 || *first > *last) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*first), static_cast<int>(*last));
}

enum Id : std::uint8_t { kOutput, kTo, kHeight, kPsf2, kUnicode, kForce, kRange, kHelp };
// Where an option applies, as bits.
constexpr std::uint32_t kConvert = 1, kShow = 2, kInfo = 4;

constexpr std::array<cli::Option, 8> kTable = {{
    {kOutput, "output", 'o', "OUT", kConvert, "the target; - is standard output"},
    {kTo, "to", 0, "FORMAT", kConvert, "the target's format, whatever its name says"},
    {kHeight, "height", 0, "N", kConvert | kShow, "the cell's height (16, 14 or 8); larger glyphs are cut to it"},
    {kPsf2, "psf2", 0, "", kConvert, "PSF 2 even for 256 glyphs of 8 pixels' width"},
    {kUnicode, "unicode", 0, "cp866", kConvert, "a Unicode table of code page 866 in the PSF target"},
    {kForce, "force", 'f', "", kConvert, "replace an existing target"},
    {kRange, "range", 0, "A-B", kShow, "the codes to show (decimal or 0x)"},
    {kHelp, "help", 'h', "", kConvert | kShow | kInfo, "show this help and end"},
}};

class Parser {
 public:
  explicit Parser(std::span<const std::string> args) : args_(args) {}
  ParsedOptions run();

 private:
  std::string option(const cli::Option& option, const std::string& value);  // an error, or empty
  std::string check();

  std::span<const std::string> args_;
  Options o_;
  bool outputSeen_ = false, toSeen_ = false, rangeSeen_ = false;
};

std::string Parser::option(const cli::Option& option, const std::string& v) {
  switch (static_cast<Id>(option.id)) {
    case kForce: o_.force = true; break;
    case kPsf2: o_.psf2 = true; break;
    case kOutput:
      if (v.empty()) return "-o needs a file name";
      o_.output = v;
      outputSeen_ = true;
      break;
    case kTo: {
      const auto f = FormatOfWord(v);
      if (!f) return "--to takes psf, bdf, laserjet, text or screen";
      o_.to = *f;
      toSeen_ = true;
      break;
    }
    case kHeight: {
      const auto h = cli::ParseNumber(v);
      if (!h || (*h != 16 && *h != 14 && *h != 8)) return "--height takes 16, 14 or 8";
      o_.height = static_cast<int>(*h);
      break;
    }
    case kUnicode:
      if (Lower(v) != "cp866") return "--unicode takes cp866";
      o_.unicodeCp866 = true;
      break;
    case kRange: {
      const auto r = ParseRange(v);
      if (!r) return "--range takes A-B, codes from 0 to 255 with A not above B";
      o_.range = *r;
      rangeSeen_ = true;
      break;
    }
    case kHelp: o_.command = Command::Help; break;
  }
  return {};
}

ParsedOptions Parser::run() {
  if (args_.empty()) return {std::nullopt, "no subcommand (convert, show or info)"};
  const auto command = CommandOf(args_[0]);
  if (!command) return {std::nullopt, "unknown subcommand '" + args_[0] + "'"};
  o_.command = *command;
  if (o_.command == Command::Help || o_.command == Command::Version) return {o_, {}};
  const std::vector<std::string_view> words(args_.begin() + 1, args_.end());
  const cli::ParsedLine line = cli::ParseLine({kTable}, words);
  // What was given before a fault in the line is taken first, so the first fault is named.
  for (const cli::Item& item : line.items) {
    if (item.option == nullptr) {
      o_.inputs.emplace_back(item.value);
    } else if (auto error = option(*item.option, std::string(item.value)); !error.empty()) {
      return {std::nullopt, error};
    }
  }
  if (!line.error.empty()) return {std::nullopt, line.error};
  if (o_.command == Command::Help) return {o_, {}};
  if (auto error = check(); !error.empty()) return {std::nullopt, error};
  return {o_, {}};
}

std::string Parser::check() {
  if (o_.inputs.empty()) return "no font given";
  if (o_.command != Command::Convert) {
    if (o_.inputs.size() > 1) return "one font at a time";
    if (outputSeen_ || toSeen_ || o_.psf2 || o_.unicodeCp866 || o_.force) return "-o, --to, --psf2, --unicode and --force are convert's";
    if (o_.command == Command::Info && (rangeSeen_ || o_.height)) return "--range and --height are show's and convert's";
    return {};
  }
  if (rangeSeen_) return "--range is show's";
  if (!outputSeen_) return "convert needs -o OUT";
  bool gzip = false;
  const auto named = o_.output == "-" ? std::nullopt : FormatOfName(o_.output, gzip);
  if (!toSeen_) {
    if (!named) return "cannot tell the format of '" + o_.output + "': give --to";
    o_.to = *named;
  }
  o_.gzip = gzip;
  if ((o_.psf2 || o_.unicodeCp866) && o_.to != Format::Psf) return "--psf2 and --unicode are for PSF targets";
  return {};
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) { return Parser(args).run(); }

std::string HelpText() {
  return "usage: q19font convert IN... -o OUT [--to=FORMAT] [--height=16|14|8] [--psf2]\n"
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
         "\n" +
         cli::HelpLines(kTable, ~0u, 23) +
         "  --                   the arguments after it are file names; - is standard input\n"
         "\n"
         "A long option may be shortened while it names one option only. Numbers are decimal\n"
         "or 0x hexadecimal.\n"
         "\n"
         "Exit status: 0 done, 1 a refused or failed conversion, 2 a usage error.\n";
}

std::optional<Format> FormatOfWord(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "psf") return Format::Psf;
  if (w == "bdf") return Format::Bdf;
  if (w == "laserjet" || w == "lj") return Format::LaserJet;
  if (w == "text" || w == "txt") return Format::Text;
  if (w == "screen" || w == "raw") return Format::Screen;
  return std::nullopt;
}

std::optional<Format> FormatOfName(const std::string& name, bool& gzip) {
  std::string n = Lower(name);
  gzip = n.ends_with(".gz");
  if (gzip) n.resize(n.size() - 3);
  const std::size_t dot = n.rfind('.');
  const std::size_t slash = n.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string ext = n.substr(dot + 1);
  if (ext == "psf" || ext == "psfu") return Format::Psf;
  if (ext == "bdf") return Format::Bdf;
  if (ext == "lj" || ext == "sfp" || ext == "sfl" || ext == "pcl") return Format::LaserJet;
  if (ext == "txt") return Format::Text;
  if (ext == "fnt" || ext == "sfn" || ext == "raw" || ext == "f16" || ext == "f14" || ext == "f08") return Format::Screen;
  return std::nullopt;
}

}  // namespace q19::font
