// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/option_table.h"

#include <array>

namespace q19::q19prog {
namespace {

using enum OptionId;
using S = Subcommand;

// Builds the constant table of q19prog's options, where a row ties an OptionId to its spelling,
// the name of its value, the subcommands it applies to and its help text. The scope constants are
// unions of subcommand bits, so a row can name a family of jobs. The parser in options.cpp reads
// the rows through the span that OptionTable returns, switches on the id to store a value, and
// later tests the scope against the bit of the chosen subcommand.
constexpr std::uint16_t kFileData = kWrites | Bit(S::Verify) | Bit(S::Sum);
// Adds read, which can also start at a chip address. convert stays out because it has no chip, so
// --chip-start is refused there by its scope.
constexpr std::uint16_t kRanged = kFileData | Bit(S::Read);
constexpr std::uint16_t kFiles = kRanged | Bit(S::Convert);         // a file read or written
// Differs from kFiles by leaving out read, which loads no file: --allow-overlap settles conflicts
// between loaded records and would have nothing to act on.
constexpr std::uint16_t kLoads = kFileData | Bit(S::Convert);       // a file read
constexpr std::uint16_t kWritten = Bit(S::Read) | Bit(S::Convert);  // a file written

// The id is narrowed to the byte that cli::Option holds, and IdOf casts it back. A letter of 0
// stands for no short form. An empty value name goes with options whose value Parser::Set ignores;
// a non-empty one is also the word that SetNumber puts in its error message.
constexpr cli::Option Row(OptionId id, std::string_view name, char letter, std::string_view value,
                          std::uint16_t appliesTo, std::string_view help) {
  // The initialisers are positional and must keep the field order of cli::Option. Name, value and
  // help have the same type here, so exchanging two of them would still compile.
  return {static_cast<std::uint8_t>(id), name, letter, value, appliesTo, help};
}

// The rows need not follow the order of OptionId, because each carries its own id. A new option
// needs an enumerator, a row here and a case in Parser::Set.
constexpr std::array kTable = {
    Row(Chip, "chip", 'c', "KIND", kChipJobs, "the chip, one of those q19prog kinds lists"),
    Row(Output, "output", 'o', "FILE", Bit(S::Read), "the file to write, - for standard output"),
    Row(Format, "format", 0, "FMT", kFiles,
        "auto (default), bin, ihex or srec; for read and convert the output's"),
    Row(FileStart, "file-start", 0, "A", kFiles,
        "HEX, S-records: the first load address (32 bits); binary: the offset in the file"),
    Row(ChipStart, "chip-start", 0, "A", kRanged, "the first chip address (default 0)"),
    Row(Length, "length", 0, "N", kFiles, "bytes (default: the file's data, or the rest of the chip)"),
    Row(Split, "split", 0, "HALF", kFiles,
        "even or odd: every second byte of the file (16-bit images)"),
    Row(Swap, "swap", 0, "", kFiles, "swap the two bytes of each 16-bit word of the file"),
    Row(Fill, "fill", 0, "HH", kFiles, "the value of bytes that no record gives (default FF)"),
    Row(AllowOverlap, "allow-overlap", 0, "", kLoads, "two values for one address: take the later"),
    Row(Offset, "offset", 0, "A", Bit(S::Convert), "the output's address of the first byte"),
    Row(RecordSize, "record-size", 0, "N", kWritten, "data bytes per record (HEX 16, S-records 32)"),
    Row(HexSegments, "hex-segments", 0, "", kWritten,
        "Intel HEX 02 records (to 1 MiB) in place of 04"),
    Row(Crlf, "crlf", 0, "", kWritten, "CR LF line ends in HEX and S-records (default LF)"),
    Row(Vpp, "vpp", 0, "V", kWrites | Bit(S::Protect),
        "12.5, 21 or 25 volts instead of the kind's own"),
    Row(HighVpp, "high-vpp", 0, "", kWrites | Bit(S::Protect),
        "apply a --vpp above the one the kind's datasheet asks (it damages most chips)"),
    Row(Vcc6, "vcc6", 0, "", kWrites | Bit(S::Protect), "program with Vcc at 6 V"),
    Row(Quick, "quick", 0, "", kWrites, "no pulse for a byte the chip already holds"),
    Row(Force, "force", 0, "", kWrites,
        "program even when bytes are not erased, and go on past bytes that do not program"),
    Row(Truncate, "truncate", 0, "", kFileData,
        "leave out the file's data past the chip (or --length) instead of refusing it"),
    Row(Crc32, "crc32", 0, "", Bit(S::Sum), "print the CRC-32 alone"),
    Row(Sum16, "sum16", 0, "", Bit(S::Sum), "print the 16-bit sum alone"),
    Row(StartAddress, "start-address", 0, "A", kWritten,
        "the start address that HEX and S-records carry (default: the input's, or --file-start)"),
    Row(List, "list", 0, "N", Bit(S::Write) | Bit(S::Verify) | Bit(S::Blank),
        "differences listed (default 10)"),
    Row(InsertSum, "insert-sum", 0, "ADDR:KIND[:le|be]", kWrites | Bit(S::Convert),
        "a checksum of the range written at ADDR, its own bytes as 00: sum16, crc32 or zero8"),
    Row(Json, "json", 0, "", kAll, "one JSON object on standard output at the end"),
    Row(Quiet, "quiet", 'q', "", kAll, "no progress line"),
    Row(Count, "count", 0, "N", Bit(S::Batch), "stop after N chips"),
    Row(Log, "log", 0, "FILE", Bit(S::Batch), "append a line for each chip to FILE"),
    Row(JsonLog, "json-log", 0, "FILE", Bit(S::Batch), "append a JSON line for each chip to FILE"),
    Row(StopOnFail, "stop-on-fail", 0, "", Bit(S::Batch), "end the run at the first chip that fails"),
    Row(First, "first", 0, "N", Bit(S::Batch), "the first chip is number N, to go on after a break"),
    Row(Serial, "serial", 0, "ADDR:BYTES[:FMT]", Bit(S::Batch),
        "each chip's serial number at ADDR, FMT le (default), be, bcd, ascii or hex"),
    Row(SerialStart, "serial-start", 0, "N", Bit(S::Batch), "chip 1's serial number (default 1)"),
    Row(SerialStep, "serial-step", 0, "N", Bit(S::Batch), "from one chip's serial number to the next (default 1)"),
    Row(Help, "help", 'h', "", kAll, "show this help and end"),
};

}  // namespace

// The table has static storage, so the span and pointers to its rows stay valid for the whole run.
std::span<const cli::Option> OptionTable() { return kTable; }

}  // namespace q19::q19prog
