// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/options.h"

#include <charconv>

#include "q19font/codepage.h"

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

std::optional<std::pair<std::uint32_t, std::uint32_t>> ParseRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  const auto first = ParseNumber(text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : ParseNumber(text.substr(dash + 1));
  if (!first || !last || *first < 0 || *last > 0x10FFFF || *first > *last) return std::nullopt;
  return std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last));
}

// "8x16": a cell of 1 to 256 pixels each way.
std::optional<Cell> ParseSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseNumber(text.substr(0, x));
  const auto height = ParseNumber(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > 256 || *height > 256) return std::nullopt;
  return ConsoleCell(static_cast<int>(*width), static_cast<int>(*height));
}

bool KnownPage(const std::string& name) {
  const auto page = CodePage::Open(name);
  return page && page->UpperHalf();
}

class Parser {
 public:
  explicit Parser(std::span<const std::string> args) : args_(args) {}
  ParsedOptions run();

 private:
  // The value of an option: after "=", glued to a short option, or the next argument.
  std::optional<std::string> value(const std::string& arg, std::size_t nameLength);
  std::string option(const std::string& arg);  // an error, or empty
  std::string check();

  std::span<const std::string> args_;
  std::size_t next_ = 1;
  Options o_;
  bool outputSeen_ = false, toSeen_ = false, rangeSeen_ = false, unicodeSeen_ = false;
};

std::optional<std::string> Parser::value(const std::string& arg, std::size_t nameLength) {
  if (arg.size() > nameLength) {
    const bool glued = arg[1] != '-';
    if (!glued && arg[nameLength] != '=') return std::nullopt;
    return arg.substr(glued ? nameLength : nameLength + 1);
  }
  if (next_ >= args_.size()) return std::nullopt;
  return args_[next_++];
}

std::string Parser::option(const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  if (name == "--force" || arg == "-f") {
    o_.force = true;
  } else if (name == "--psf2" && name == arg) {
    o_.psf2 = true;
  } else if (name == "--output" || arg.starts_with("-o")) {
    const auto v = value(arg, arg.starts_with("-o") ? 2 : 8);
    if (!v || v->empty()) return "-o needs a file name";
    o_.output = *v;
    outputSeen_ = true;
  } else if (name == "--to") {
    const auto v = value(arg, 4);
    const auto f = v ? FormatOfWord(*v) : std::nullopt;
    if (!f) return "--to takes psf, bdf, laserjet, text or screen";
    o_.to = *f;
    toSeen_ = true;
  } else if (name == "--height") {
    const auto v = value(arg, 8);
    const auto h = v ? ParseNumber(*v) : std::nullopt;
    if (!h || (*h != 16 && *h != 14 && *h != 8)) return "--height takes 16, 14 or 8";
    o_.height = static_cast<int>(*h);
  } else if (name == "--unicode" || name == "--codepage" || name == "--layout") {
    const auto v = value(arg, name.size());
    if (!v || !KnownPage(*v)) return name + " takes a single-byte code page iconv knows (cp866, cp437, koi8-r, iso8859-5, ...)";
    if (name == "--layout") {
      o_.layout = *v;
    } else {
      o_.codePage = *v;
      o_.unicodeTable = o_.unicodeTable || name == "--unicode";
      unicodeSeen_ = unicodeSeen_ || name == "--unicode";
    }
  } else if (name == "--size") {
    const auto v = value(arg, 6);
    const auto c = v ? ParseSize(*v) : std::nullopt;
    if (!c) return "--size takes WxH, 1 to 256 pixels each, as 8x16";
    o_.size = *c;
  } else if (name == "--png") {
    const auto v = value(arg, 5);
    if (!v || v->empty()) return "--png needs a file name";
    o_.png = *v;
  } else if (name == "--scale") {
    const auto v = value(arg, 7);
    const auto n = v ? ParseNumber(*v) : std::nullopt;
    if (!n || *n < 1 || *n > 16) return "--scale takes 1 to 16";
    o_.scale = static_cast<int>(*n);
  } else if (name == "--range") {
    const auto v = value(arg, 7);
    const auto r = v ? ParseRange(*v) : std::nullopt;
    if (!r) return "--range takes A-B, codes from 0 to 0x10FFFF with A not above B";
    o_.range = *r;
    rangeSeen_ = true;
  } else if (name == "--help" || arg == "-h") {
    o_.command = Command::Help;
  } else {
    return "unknown option '" + arg + "'";
  }
  return {};
}

ParsedOptions Parser::run() {
  if (args_.empty()) return {std::nullopt, "no subcommand (convert, show or info)"};
  const auto command = CommandOf(args_[0]);
  if (!command) return {std::nullopt, "unknown subcommand '" + args_[0] + "'"};
  o_.command = *command;
  if (o_.command == Command::Help || o_.command == Command::Version) return {o_, {}};
  bool paths = false;  // after "--" every argument is a path
  while (next_ < args_.size()) {
    const std::string& arg = args_[next_++];
    if (!paths && arg == "--") {
      paths = true;
    } else if (!paths && arg.size() > 1 && arg[0] == '-') {
      if (auto error = option(arg); !error.empty()) return {std::nullopt, error};
    } else {
      o_.inputs.push_back(arg);
    }
  }
  if (o_.command == Command::Help) return {o_, {}};
  if (auto error = check(); !error.empty()) return {std::nullopt, error};
  return {o_, {}};
}

std::string Parser::check() {
  if (o_.inputs.empty()) return "no font given";
  if (o_.command != Command::Convert) {
    if (o_.inputs.size() > 1) return "one font at a time";
    if (outputSeen_ || toSeen_ || o_.psf2 || unicodeSeen_ || o_.force || o_.layout)
      return "-o, --to, --psf2, --unicode, --layout and --force are convert's";
    if (o_.command == Command::Info && (rangeSeen_ || o_.height || !o_.png.empty() || o_.scale))
      return "--range, --height, --png and --scale are show's";
    if (o_.scale && o_.png.empty()) return "--scale is for --png";
    return {};
  }
  if (rangeSeen_ || !o_.png.empty() || o_.scale) return "--range, --png and --scale are show's";
  if (!outputSeen_) return "convert needs -o OUT";
  bool gzip = false, table = false;
  const auto named = o_.output == "-" ? std::nullopt : FormatOfName(o_.output, gzip, table);
  if (!toSeen_) {
    if (!named) return "cannot tell the format of '" + o_.output + "': give --to";
    o_.to = *named;
  }
  o_.gzip = gzip;
  o_.unicodeTable = o_.unicodeTable || (table && o_.to == Format::Psf);
  if ((o_.psf2 || unicodeSeen_) && o_.to != Format::Psf) return "--psf2 and --unicode are for PSF targets";
  if (o_.layout && o_.to != Format::Psf && o_.to != Format::Bdf) return "--layout is for PSF and BDF targets";
  return {};
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) { return Parser(args).run(); }

std::optional<long> ParseNumber(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  long value = 0;
  const auto [at, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (begin == end || error != std::errc{} || at != end || value < 0) return std::nullopt;
  return value;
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

std::optional<Format> FormatOfName(const std::string& name, bool& gzip, bool& table) {
  std::string n = Lower(name);
  gzip = n.ends_with(".gz");
  table = n.ends_with(".psfu") || n.ends_with(".psfu.gz");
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
