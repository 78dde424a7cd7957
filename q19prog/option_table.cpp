// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/option_table.h"

#include <array>

namespace q19::q19prog {
namespace {

using enum OptionId;
using S = Subcommand;

constexpr std::uint16_t kFileData = kWrites | Bit(S::Verify) | Bit(S::Sum);
constexpr std::uint16_t kRanged = kFileData | Bit(S::Read);
constexpr std::uint16_t kFiles = kRanged | Bit(S::Convert);         // a file read or written
constexpr std::uint16_t kLoads = kFileData | Bit(S::Convert);       // a file read
constexpr std::uint16_t kWritten = Bit(S::Read) | Bit(S::Convert);  // a file written

constexpr std::array kTable = {
    OptionSpec{Chip, "chip", 'c', "KIND", kChipJobs, "the chip, one of those q19prog kinds lists"},
    OptionSpec{Output, "output", 'o', "FILE", Bit(S::Read), "the file to write, - for standard output"},
    OptionSpec{Format, "format", 0, "FMT", kFiles,
               "auto (default), bin, ihex or srec; for read and convert the output's"},
    OptionSpec{FileStart, "file-start", 0, "A", kFiles,
               "HEX, S-records: the first load address (32 bits); binary: the offset in the file"},
    OptionSpec{ChipStart, "chip-start", 0, "A", kRanged, "the first chip address (default 0)"},
    OptionSpec{Length, "length", 0, "N", kFiles, "bytes (default: the file's data, or the rest of the chip)"},
    OptionSpec{Split, "split", 0, "HALF", kFiles,
               "even or odd: every second byte of the file (16-bit images)"},
    OptionSpec{Swap, "swap", 0, "", kFiles, "swap the two bytes of each 16-bit word of the file"},
    OptionSpec{Fill, "fill", 0, "HH", kFiles, "the value of bytes that no record gives (default FF)"},
    OptionSpec{AllowOverlap, "allow-overlap", 0, "", kLoads, "two values for one address: take the later"},
    OptionSpec{Offset, "offset", 0, "A", Bit(S::Convert), "the output's address of the first byte"},
    OptionSpec{RecordSize, "record-size", 0, "N", kWritten, "data bytes per record (HEX 16, S-records 32)"},
    OptionSpec{HexSegments, "hex-segments", 0, "", kWritten,
               "Intel HEX 02 records (to 1 MiB) in place of 04"},
    OptionSpec{Crlf, "crlf", 0, "", kWritten, "CR LF line ends in HEX and S-records (default LF)"},
    OptionSpec{Vpp, "vpp", 0, "V", kWrites | Bit(S::Protect),
               "12.5, 21 or 25 volts instead of the kind's own"},
    OptionSpec{Vcc6, "vcc6", 0, "", kWrites | Bit(S::Protect), "program with Vcc at 6 V"},
    OptionSpec{Quick, "quick", 0, "", kWrites, "no pulse for a byte the chip already holds"},
    OptionSpec{Force, "force", 0, "", kWrites, "program even when bytes are not erased"},
    OptionSpec{List, "list", 0, "N", Bit(S::Write) | Bit(S::Verify) | Bit(S::Blank),
               "differences listed (default 10)"},
    OptionSpec{InsertSum, "insert-sum", 0, "ADDR:KIND[:le|be]", kWrites | Bit(S::Convert),
               "write at ADDR the sum16, crc32 or zero8 (the byte that makes the 8-bit sum 00) of the "
               "range, its own bytes counted as 00 (default le)"},
    OptionSpec{Json, "json", 0, "", kAll, "one JSON object on standard output at the end"},
    OptionSpec{Quiet, "quiet", 'q', "", kAll, "no progress line"},
    OptionSpec{Count, "count", 0, "N", Bit(S::Batch), "stop after N chips"},
    OptionSpec{Log, "log", 0, "FILE", Bit(S::Batch), "append a line for each chip to FILE"},
    OptionSpec{JsonLog, "json-log", 0, "FILE", Bit(S::Batch), "append a JSON line for each chip to FILE"},
    OptionSpec{StopOnFail, "stop-on-fail", 0, "", Bit(S::Batch), "end the run at the first chip that fails"},
    OptionSpec{First, "first", 0, "N", Bit(S::Batch),
               "the run's first chip is number N, to go on after a break (default 1)"},
    OptionSpec{Serial, "serial", 0, "ADDR:BYTES[:FMT]", Bit(S::Batch),
               "each chip's serial number at ADDR in BYTES bytes, FMT le (default), be, bcd, ascii or hex"},
    OptionSpec{SerialStart, "serial-start", 0, "N", Bit(S::Batch), "chip 1's serial number (default 1)"},
    OptionSpec{SerialStep, "serial-step", 0, "N", Bit(S::Batch),
               "from one chip's serial number to the next (default 1)"},
    OptionSpec{Help, "help", 'h', "", kAll, "show this help and end"},
};

}  // namespace

std::span<const OptionSpec> OptionTable() { return kTable; }

}  // namespace q19::q19prog
