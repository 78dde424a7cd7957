// What a q19prog command line asks for, parsed into a value; nothing is printed here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cardsim/card_options.h"
#include "chipio/chip_types.h"

namespace q19::q19prog {

enum class Subcommand : std::uint8_t { None, Read, Write, Verify, Blank, Protect, Kinds, Sum, Batch };

// How a data file is written: auto tells it from the content when reading and from the
// name when writing (.hex and .ihx Intel HEX, anything else binary).
enum class FileFormat : std::uint8_t { Auto, Binary, IntelHex };

struct Options {
  Subcommand command = Subcommand::None;
  bool help = false;                      // --help: the subcommand's (or the program's) help
  bool version = false;
  const chipio::ChipKind* kind = nullptr;  // -c KIND
  std::string file;                       // the FILE operand; "-" is standard input
  std::string output;                     // -o FILE; "-" is standard output
  FileFormat format = FileFormat::Auto;
  std::optional<std::uint32_t> fileStart;  // HEX: a load address; binary: an offset
  std::optional<std::uint32_t> chipStart;
  std::optional<std::uint32_t> length;
  std::optional<std::uint8_t> vpp;         // a VppIndex; else the kind's own
  bool vcc6 = false;
  bool quick = false;
  bool force = false;
  std::uint32_t list = 10;                 // differences listed
  bool json = false;
  bool quiet = false;
  std::optional<std::uint32_t> count;      // batch: at most this many chips
  std::string log;                         // batch: --log=FILE, one line per chip appended
  std::string jsonLog;                     // batch: --json-log=FILE, the same as JSON lines
  bool stopOnFail = false;                 // batch: the first failed chip ends the run
  cardsim::CardOptions card;
};

struct ParsedOptions {
  Options options;
  std::string error;  // "" when the line is good; else one line without the program name
};

// `args` are the arguments after the program's name.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string_view SubcommandName(Subcommand command);
std::string_view FormatName(FileFormat format);

// Decimal, or hexadecimal after 0x; nothing for anything else or above 0xFFFFFFFF.
std::optional<std::uint32_t> ParseNumber(std::string_view text);

}  // namespace q19::q19prog
