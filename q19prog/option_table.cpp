#include "q19prog/option_table.h"

#include <array>

namespace q19::q19prog {
namespace {

using enum OptionId;
using S = Subcommand;

constexpr std::uint16_t kFileData = kWrites | Bit(S::Verify) | Bit(S::Sum);
constexpr std::uint16_t kRanged = kFileData | Bit(S::Read);

constexpr std::array kTable = {
    OptionSpec{Chip, "chip", 'c', "KIND", kChipJobs, "the chip: 2716 2732 2764 2764A 27128 27128A 27256 27512 271001 8751 8755A"},
    OptionSpec{Output, "output", 'o', "FILE", Bit(S::Read), "the file to write, - for standard output"},
    OptionSpec{Format, "format", 0, "FMT", kRanged, "auto (default), bin or ihex"},
    OptionSpec{FileStart, "file-start", 0, "A", kFileData, "HEX: the first load address taken; binary: the offset in the file"},
    OptionSpec{ChipStart, "chip-start", 0, "A", kRanged, "the first chip address (default 0)"},
    OptionSpec{Length, "length", 0, "N", kRanged, "bytes (default: the file's data, or the rest of the chip)"},
    OptionSpec{Vpp, "vpp", 0, "V", kWrites | Bit(S::Protect), "12.5, 21 or 25 volts instead of the kind's own"},
    OptionSpec{Vcc6, "vcc6", 0, "", kWrites | Bit(S::Protect), "program with Vcc at 6 V"},
    OptionSpec{Quick, "quick", 0, "", kWrites, "no pulse for a byte the chip already holds"},
    OptionSpec{Force, "force", 0, "", kWrites, "program even when bytes are not erased"},
    OptionSpec{List, "list", 0, "N", Bit(S::Write) | Bit(S::Verify) | Bit(S::Blank), "differences listed (default 10)"},
    OptionSpec{Json, "json", 0, "", kAll & ~Bit(S::Batch), "one JSON object on standard output at the end"},
    OptionSpec{Quiet, "quiet", 'q', "", kAll, "no progress line"},
    OptionSpec{Count, "count", 0, "N", Bit(S::Batch), "stop after N chips"},
    OptionSpec{Log, "log", 0, "FILE", Bit(S::Batch), "append a line for each chip to FILE"},
    OptionSpec{JsonLog, "json-log", 0, "FILE", Bit(S::Batch), "append a JSON line for each chip to FILE"},
    OptionSpec{StopOnFail, "stop-on-fail", 0, "", Bit(S::Batch), "end the run at the first chip that fails"},
    OptionSpec{Help, "help", 'h', "", kAll, "show this help and end"},
};

}  // namespace

std::span<const OptionSpec> OptionTable() { return kTable; }

}  // namespace q19::q19prog
