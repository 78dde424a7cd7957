// SPDX-License-Identifier: GPL-3.0-or-later
// What a q19prog command line asks for, parsed into a value; nothing is printed here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cardsim/card_options.h"
#include "chipio/chip_types.h"
#include "cli/number.h"
#include "datafile/image_stamps.h"
#include "datafile/image_window.h"

namespace q19::q19prog {

enum class Subcommand : std::uint8_t {
  None,
  Read,
  Write,
  Verify,
  Blank,
  Protect,
  Kinds,
  Sum,
  Convert,
  Batch
};

// How a data file is written: auto tells it from the content when reading and from the
// name when writing (.hex and .ihx Intel HEX, .srec, .s19, .s28, .s37 and .mot S-records,
// anything else binary).
enum class FileFormat : std::uint8_t { Auto, Binary, IntelHex, Srecord };

struct Options {
  Subcommand command = Subcommand::None;
  bool help = false;  // --help: the subcommand's (or the program's) help
  bool version = false;
  const chipio::ChipKind* kind = nullptr;  // -c KIND
  std::string file;                        // the FILE operand; "-" is standard input
  std::string output;                      // -o FILE, or convert's OUT; "-" is standard output
  FileFormat format = FileFormat::Auto;
  std::optional<std::uint32_t> fileStart;  // HEX, S-records: a load address; binary: an offset
  std::optional<std::uint32_t> chipStart;
  std::optional<std::uint32_t> length;
  std::optional<std::uint8_t> vpp;  // a VppIndex; else the kind's own
  bool highVpp = false;             // --high-vpp: a vpp above the kind's own is meant
  bool vcc6 = false;
  bool quick = false;
  bool force = false;
  bool truncate = false;                      // data past the chip or the range is left out
  bool crc32Only = false;                     // sum: the CRC-32 alone
  bool sum16Only = false;                     // sum: the 16-bit sum alone
  std::optional<std::uint32_t> startAddress;  // read, convert: the start address written
  std::uint32_t list = 10;  // differences listed
  bool json = false;
  bool quiet = false;
  std::optional<std::uint32_t> count;  // batch: at most this many chips
  std::string log;                     // batch: --log=FILE, one line per chip appended
  std::string jsonLog;                 // batch: --json-log=FILE, the same as JSON lines
  bool stopOnFail = false;             // batch: the first failed chip ends the run
  std::uint32_t first = 1;             // batch: --first=N, the number of the run's first chip
  // batch: chip n's serial number, serialStart + (n - 1) * serialStep, written at `serial`.
  std::optional<datafile::SerialField> serial;
  std::uint32_t serialStart = 1;
  std::uint32_t serialStep = 1;
  // write, batch, convert: a checksum of the range written into it (after the serial number).
  std::optional<datafile::SumField> insertSum;
  // The data files' own options.
  std::optional<std::uint32_t> recordSize;  // data bytes per record written
  bool hexSegments = false;                 // Intel HEX 02 records, as kestrel writes them
  bool crlf = false;                        // CR LF line ends in HEX and S-record output
  bool allowOverlap = false;                // a later record's value replaces an earlier one's
  std::optional<std::uint8_t> fill;         // the value of bytes no record gives
  datafile::Split split = datafile::Split::None;
  bool swap = false;                    // the two bytes of each 16-bit word exchanged
  std::optional<std::uint32_t> offset;  // convert: the output's address of the first byte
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

// The serial number of chip `number` (from 1) of a run with these options; none when
// the options ask for none or it would pass 64 bits.
std::optional<std::uint64_t> SerialOfChip(const Options& options, unsigned number);
// The highest chip number whose serial number fits the field; none without --serial.
std::optional<unsigned> LastNumberedChip(const Options& options);

using cli::ParseNumber;

}  // namespace q19::q19prog
