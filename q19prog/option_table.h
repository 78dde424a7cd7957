// SPDX-License-Identifier: GPL-3.0-or-later
// The options of q19prog, as one table: the parser and the help texts both read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

struct OptionSpec {
  OptionId id;
  std::string_view name;   // the long form, without "--"
  char letter;             // the short form, or 0
  std::string_view value;  // the value's name in the help, or "" for a flag
  std::uint16_t appliesTo;
  std::string_view help;
};

std::span<const OptionSpec> OptionTable();

}  // namespace q19::q19prog
