// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/options.h"

#include <charconv>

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
  const auto first = ParseNumber(text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : ParseNumber(text.substr(dash + 1));
  if (!first || !last || *first < 0 || *last > 255 || *first > *last) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*first), static_cast<int>(*last));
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
  bool outputSeen_ = false, toSeen_ = false, rangeSeen_ = false;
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
  } else if (name == "--unicode") {
    const auto v = value(arg, 9);
    if (!v || Lower(*v) != "cp866") return "--unicode takes cp866";
    o_.unicodeCp866 = true;
  } else if (name == "--range") {
    const auto v = value(arg, 7);
    const auto r = v ? ParseRange(*v) : std::nullopt;
    if (!r) return "--range takes A-B, codes from 0 to 255 with A not above B";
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
