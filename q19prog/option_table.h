// SPDX-License-Identifier: GPL-3.0-or-later
// The options of q19prog, as one table: the parser and the help texts both read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "cli/option_parser.h"
#include "q19prog/options.h"

namespace q19::q19prog {

enum class OptionId : std::uint8_t {
  Help,
  Chip,
  Output,
  Format,
  FileStart,
  ChipStart,
  Length,
  Vpp,
  HighVpp,
  Vcc6,
  Quick,
  Force,
  List,
  Json,
  Quiet,
  Count,
  Log,
  JsonLog,
  StopOnFail,
  First,
  Serial,
  SerialStart,
  SerialStep,
  InsertSum,
  RecordSize,
  HexSegments,
  Crlf,
  AllowOverlap,
  Fill,
  Split,
  Swap,
  Offset,
  Truncate,
  Crc32,
  Sum16,
  StartAddress,
};

// The subcommands an option applies to, as bits of (1 << Subcommand).
constexpr std::uint16_t Bit(Subcommand c) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(c));
}
inline constexpr std::uint16_t kChipJobs =
    Bit(Subcommand::Read) | Bit(Subcommand::Write) | Bit(Subcommand::Verify) | Bit(Subcommand::Blank) |
    Bit(Subcommand::Protect) | Bit(Subcommand::Sum) | Bit(Subcommand::Batch);
inline constexpr std::uint16_t kAll = kChipJobs | Bit(Subcommand::Kinds) | Bit(Subcommand::Convert);
// A production run takes every option of a write but those of a single result.
inline constexpr std::uint16_t kWrites = Bit(Subcommand::Write) | Bit(Subcommand::Batch);

// A row's id is an OptionId, its scope the subcommands it applies to.
inline OptionId IdOf(const cli::Option& option) { return static_cast<OptionId>(option.id); }


std::span<const cli::Option> OptionTable();

}  // namespace q19::q19prog
