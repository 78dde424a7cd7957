// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/options.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "cli/completion.h"
#include "cli/number.h"
#include "cli/option_parser.h"
#include "q19font/ascii_case.h"
#include "q19font/codepage.h"

namespace q19::font {

namespace {

// Turns the argument list into an Options value or a one-line usage error, and builds the help and
// completion text from the same option table. ParseOptions hands the list to a Parser, which reads
// the subcommand, has the shared line parser split the rest against kTable, stores each item
// through Option, and ends with Check for the rules that span several options. Option sees one
// value at a time and cannot know the target's format; Check settles that from --to or the
// output's name once the whole line is read.
std::optional<Command> CommandOf(const std::string& word) {
  if (word == "convert") return Command::Convert;
  if (word == "show") return Command::Show;
  if (word == "info") return Command::Info;
  if (word == "help" || word == "--help" || word == "-h") return Command::Help;
  if (word == "--version") return Command::Version;
  return std::nullopt;
}

// A single number is a range of itself: "7" has no dash, so both ends are 7, while "0x41-90"
// splits at its first dash into 65 and 90.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ParseRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  const auto first = cli::ParseNumber(text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : cli::ParseNumber(text.substr(dash + 1));
  // Only the last code needs the upper limit, since the first may not exceed it. The limit also
  // means that the casts below to 32 bits lose nothing.
  if (!first || !last || *last > 0x10FFFF || *first > *last) return std::nullopt;
  return std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last));
}

// "8x16": a cell of 1 to 256 pixels each way.
std::optional<Cell> ParseSize(const std::string& text) {
  // The first x is the separator, so a width cannot be written in hexadecimal: "0x16" reads as
  // width 0 and height 16 and is refused by the limits below.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  const auto width = cli::ParseNumber(text.substr(0, x));
  const auto height = cli::ParseNumber(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > 256 || *height > 256) return std::nullopt;
  return ConsoleCell(static_cast<int>(*width), static_cast<int>(*height));
}

// Opens the page only to test its name; the options keep the name itself. A page that opens but
// gives no upper half is refused as well, which is how utf-8 fails.
bool KnownPage(const std::string& name) {
  const auto page = CodePage::Open(name);
  return page && page->UpperHalf();
}

// These values are the ids in kTable, and Parser::Option casts an item's id back to switch on it.
// A new option therefore needs a value here, a row in the table and a case in that switch.
enum Id : std::uint8_t {
  kOutput, kTo, kHeight, kSize, kPsf2, kCodePage, kUnicode, kLayout, kForce, kRange, kPng, kScale, kHelp
};
// Where an option applies, as bits.
constexpr std::uint32_t kConvert = 1, kShow = 2, kInfo = 4;

// The array's size is written out, so it must grow with the rows. An empty value name marks an
// option that takes no value. The whole table is used for parsing whatever the subcommand is; an
// option that belongs to another subcommand is refused later, in Check.
constexpr std::array<cli::Option, 13> kTable = {{
    {kOutput, "output", 'o', "OUT", kConvert, "the target; - is standard output"},
    {kTo, "to", 0, "FORMAT", kConvert, "the target's format, whatever its name says"},
    {kHeight, "height", 0, "N", kConvert | kShow, "the cell's height (16, 14 or 8); larger glyphs are cut to it"},
    {kSize, "size", 0, "WxH", kConvert | kShow | kInfo, "the cell an outline font is drawn into (8x16 unless given)"},
    {kPsf2, "psf2", 0, "", kConvert, "PSF 2 even for 256 glyphs of 8 pixels' width"},
    {kCodePage, "codepage", 0, "PAGE", kConvert | kShow | kInfo,
     "the code page of a source of codes only (cp866 unless given; koi8-r, ...)"},
    {kUnicode, "unicode", 0, "PAGE", kConvert, "as --codepage, and a Unicode table in the PSF target"},
    {kLayout, "layout", 0, "PAGE", kConvert, "a PSF or BDF target of the page's characters, in its order"},
    {kForce, "force", 'f', "", kConvert, "replace an existing target"},
    {kRange, "range", 0, "A-B", kShow, "the codes to show (decimal or 0x)"},
    {kPng, "png", 0, "OUT", kShow, "draw the glyphs into a PNG picture, not the terminal"},
    {kScale, "scale", 0, "N", kShow, "the picture's pixels per glyph pixel (1 to 16)"},
    {kHelp, "help", 'h', "", kConvert | kShow | kInfo, "show this help and end"},
}};

// Made for a single Run: the options and the seen flags build up in the members and are never
// reset.
class Parser {
 public:
  explicit Parser(std::span<const std::string> args) : args_(args) {}
  ParsedOptions Run();

 private:
  std::string Option(const cli::Option& option, const std::string& value);  // an error, or empty
  std::string Check();

  // A view, not a copy: the caller's strings must outlive the parser.
  std::span<const std::string> args_;
  Options o_;
  // These record that an option was given where its field cannot tell. The format is Psf and the
  // range is full by default, and unicodeTable may also be set by a .psfu name.
  bool outputSeen_ = false, toSeen_ = false, rangeSeen_ = false, unicodeSeen_ = false;
};

// Judges one value on its own and stores it. A repeated option overwrites the earlier value, so
// the last one given counts.
std::string Parser::Option(const cli::Option& option, const std::string& v) {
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
    case kCodePage:
    case kLayout: {
      const std::string name = "--" + std::string(option.name);
      if (!KnownPage(v)) return name + " takes a single-byte code page iconv knows (cp866, cp437, koi8-r, iso8859-5, ...)";
      if (option.id == kLayout) {
        o_.layout = v;
      } else {
        o_.codePage = v;
        // --unicode and --codepage share codePage, so the later of the two names the page, but the
        // table flag stays on once --unicode has set it: "--unicode=cp866 --codepage=cp437" asks
        // for a table with cp437.
        o_.unicodeTable = o_.unicodeTable || option.id == kUnicode;
        unicodeSeen_ = unicodeSeen_ || option.id == kUnicode;
      }
      break;
    }
    case kSize: {
      const auto c = ParseSize(v);
      if (!c) return "--size takes WxH, 1 to 256 pixels each, as 8x16";
      o_.size = *c;
      break;
    }
    case kPng:
      if (v.empty()) return "--png needs a file name";
      o_.png = v;
      break;
    case kScale: {
      const auto n = cli::ParseNumber(v);
      if (!n || *n < 1 || *n > 16) return "--scale takes 1 to 16";
      o_.scale = static_cast<int>(*n);
      break;
    }
    case kRange: {
      const auto r = ParseRange(v);
      if (!r) return "--range takes A-B, codes from 0 to 0x10FFFF with A not above B";
      o_.range = *r;
      rangeSeen_ = true;
      break;
    }
    // Replaces the subcommand while the remaining items are still being read; Run looks at the
    // command again after the loop.
    case kHelp: o_.command = Command::Help; break;
  }
  return {};
}

ParsedOptions Parser::Run() {
  if (args_.empty()) return {std::nullopt, "no subcommand (convert, show or info)"};
  const auto command = CommandOf(args_[0]);
  if (!command) return {std::nullopt, "unknown subcommand '" + args_[0] + "'"};
  o_.command = *command;
  // Asked for as the first word, help and version end the parsing here, and whatever follows them
  // is not looked at.
  if (o_.command == Command::Help || o_.command == Command::Version) return {o_, {}};
  const std::vector<std::string_view> words(args_.begin() + 1, args_.end());
  const cli::ParsedLine line = cli::ParseLine({kTable}, words);
  // What was given before a fault in the line is taken first, so the first fault is named.
  for (const cli::Item& item : line.items) {
    // An item without an option is a file name. Names keep the order in which they were typed,
    // which matters to convert, where later sources replace glyphs of earlier ones.
    if (item.option == nullptr) {
      o_.inputs.emplace_back(item.value);
    } else if (auto error = Option(*item.option, std::string(item.value)); !error.empty()) {
      return {std::nullopt, error};
    }
  }
  // Reached only when every item before the fault was accepted: "--to=png --bogus" has already
  // returned with the message for --to.
  if (!line.error.empty()) return {std::nullopt, line.error};
  // Must come before Check, which would ask for a font: "info --help" is a valid line without one.
  if (o_.command == Command::Help) return {o_, {}};
  if (auto error = Check(); !error.empty()) return {std::nullopt, error};
  return {o_, {}};
}

// Runs after all items are stored, so the order of options on the line does not matter. For
// convert it also completes the options: format, compression and Unicode table.
std::string Parser::Check() {
  if (o_.inputs.empty()) return "no font given";
  if (o_.command != Command::Convert) {
    if (o_.inputs.size() > 1) return "one font at a time";
    // Tests unicodeSeen_ and not the code page, because --codepage is allowed with show and info.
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
  // Standard output has no extension to go by, so both flags stay false and the format must come
  // from --to. For a file the name is read even when --to is given, because its .gz still decides
  // compression: "-o x.bin.gz --to=bdf" gives a compressed BDF.
  const auto named = o_.output == "-" ? std::nullopt : FormatOfName(o_.output, gzip, table);
  if (!toSeen_) {
    if (!named) return "cannot tell the format of '" + o_.output + "': give --to";
    o_.to = *named;
  }
  o_.gzip = gzip;
  // A .psfu name asks for a table only if the target really is PSF. With --to=bdf the name's wish
  // is dropped without an error, while an explicit --unicode is refused on the next line.
  o_.unicodeTable = o_.unicodeTable || (table && o_.to == Format::Psf);
  if ((o_.psf2 || unicodeSeen_) && o_.to != Format::Psf) return "--psf2 and --unicode are for PSF targets";
  if (o_.layout && o_.to != Format::Psf && o_.to != Format::Bdf) return "--layout is for PSF and BDF targets";
  return {};
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) {
  ParsedOptions parsed = Parser(args).Run();
  // Messages may quote what was typed, control characters included, so each one is reduced to a
  // single printable line before it leaves the parser.
  parsed.error = cli::OneLine(std::move(parsed.error));
  return parsed;
}

// A new row in kTable appears among the option lines by itself, but the usage lines and the list
// of extensions are plain text that must be kept in step by hand.
std::string HelpText() {
  return "usage: q19font convert IN... -o OUT [--to=FORMAT] [--height=16|14|8] [--size=WxH]\n"
         "                       [--psf2] [--unicode=PAGE] [--codepage=PAGE] [--layout=PAGE] [--force]\n"
         "       q19font show FILE [--range=A-B] [--height=16|14|8] [--png=OUT.png [--scale=N]]\n"
         "       q19font info FILE [--codepage=PAGE]\n"
         "\n"
         "Fonts: PSF 1 and 2 (also gzip compressed), BDF, PCF (.pcf, .pcf.gz), TrueType and\n"
         "OpenType, and the converter's LaserJet soft fonts, text fonts and raw 8 x 16, 8 x 14\n"
         "and 8 x 8 screen fonts; a source's format is told by its content, a target's by --to\n"
         "(psf, bdf, laserjet, text, screen) or its extension (.psf, .psfu, .bdf, .lj, .txt,\n"
         ".fnt; .gz compresses; a .psfu target has a Unicode table).\n"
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

std::string CompletionWords() {
  cli::CompletionWords words;
  const std::string_view commands[] = {"convert", "show", "info", "help"};
  words.Commands(commands);
  // --version has no row in kTable because CommandOf takes it as the first word only, so the two
  // options valid before a subcommand are built here. Sharing the id kHelp does no harm: the ids
  // tested below are those of kTable's rows.
  const cli::Option help{kHelp, "help", 'h', "", ~0u, ""}, version{kHelp, "version", 0, "", ~0u, ""};
  const cli::Option before[] = {help, version};
  words.Options("-", {before}, ~0u);
  words.Options("convert", {kTable}, kConvert);
  words.Options("show", {kTable}, kShow);
  words.Options("info", {kTable}, kInfo);
  for (const cli::Option& option : kTable) {
    // The words are repeated by hand here and must stay among those that FormatOfWord and the
    // --height case accept.
    if (option.id == kTo) words.Values(option, {"psf", "bdf", "laserjet", "text", "screen"});
    if (option.id == kHeight) words.Values(option, {"16", "14", "8"});
  }
  words.FromValueNames(kTable);
  return words.Text();
}

std::optional<Format> FormatOfWord(const std::string& word) {
  const std::string w = AsciiLower(word);
  if (w == "psf") return Format::Psf;
  if (w == "bdf") return Format::Bdf;
  if (w == "laserjet" || w == "lj") return Format::LaserJet;
  if (w == "text" || w == "txt") return Format::Text;
  if (w == "screen" || w == "raw") return Format::Screen;
  return std::nullopt;
}

// Sets both flags on every call, also when no format is found: "font.gz" gives no format but sets
// gzip. "A.PSFU.GZ" is lowered, sets both flags, loses its last three characters and ends as Psf
// by "psfu".
std::optional<Format> FormatOfName(const std::string& name, bool& gzip, bool& table) {
  std::string n = AsciiLower(name);
  gzip = n.ends_with(".gz");
  table = n.ends_with(".psfu") || n.ends_with(".psfu.gz");
  if (gzip) n.resize(n.size() - 3);
  const std::size_t dot = n.rfind('.');
  const std::size_t slash = n.rfind('/');
  // A dot before the last slash belongs to a directory: "dir.x/font" has no extension,
  // "dir.x/a.f16" has one.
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
