// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/options.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "datafile/image_hex_writer.h"
#include "q19prog/option_table.h"

namespace q19::q19prog {
namespace {

constexpr std::array<std::pair<std::string_view, Subcommand>, 9> kSubcommands = {{
    {"read", Subcommand::Read},
    {"write", Subcommand::Write},
    {"verify", Subcommand::Verify},
    {"blank", Subcommand::Blank},
    {"protect", Subcommand::Protect},
    {"kinds", Subcommand::Kinds},
    {"sum", Subcommand::Sum},
    {"batch", Subcommand::Batch},
    {"convert", Subcommand::Convert},
}};

// The card options of the shared parser that take a value, so that "--card emu" can be
// handed on as "--card=emu".
constexpr std::array<std::string_view, 5> kCardValueOptions = {"card", "socket", "fault", "seed", "trace"};

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& spec : OptionTable()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(char letter) {
  for (const OptionSpec& spec : OptionTable()) {
    if (spec.letter != 0 && spec.letter == letter) return &spec;
  }
  return nullptr;
}

std::string Shown(const OptionSpec& spec) { return "--" + std::string(spec.name); }

// Walks the arguments once; the options are then checked together.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}
  ParsedOptions Run();

 private:
  bool Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
    return false;
  }
  bool TakeLong(std::string_view arg);
  bool TakeShorts(std::string_view arg);
  bool TakeCardOption(std::string_view arg, std::string_view name, bool hasValue);
  bool Set(const OptionSpec& spec, std::string_view value);
  bool SetNumber(const OptionSpec& spec, std::string_view value, std::optional<std::uint32_t>& out);
  bool SetFill(const OptionSpec& spec, std::string_view value);
  bool NextValue(const OptionSpec& spec, std::string_view& value);
  bool CheckTogether();
  bool CheckConvert();
  bool CheckRange();

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  Options options_;
  std::vector<std::string> operands_;
  std::vector<const OptionSpec*> given_;
  std::string firstCardOption_;
  std::string error_;
};

bool Parser::NextValue(const OptionSpec& spec, std::string_view& value) {
  if (next_ >= args_.size())
    return Fail(Shown(spec) + " needs a value: " + Shown(spec) + "=" + std::string(spec.value));
  value = args_[next_++];
  return true;
}

bool Parser::SetNumber(const OptionSpec& spec, std::string_view value, std::optional<std::uint32_t>& out) {
  out = ParseNumber(value);
  if (!out)
    return Fail(Shown(spec) + "=" + std::string(value) + ": " + std::string(spec.value) +
                " is a number, decimal or with 0x");
  return true;
}

// Two hexadecimal digits (or one), as a byte is written in a data file: FF, 0, 5a.
bool Parser::SetFill(const OptionSpec& spec, std::string_view value) {
  std::uint32_t byte = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), byte, 16);
  if (value.empty() || value.size() > 2 || ec != std::errc() || end != value.data() + value.size()) {
    return Fail(Shown(spec) + "=" + std::string(value) + ": HH is a byte in hexadecimal, 00 to FF");
  }
  options_.fill = static_cast<std::uint8_t>(byte);
  return true;
}

bool Parser::Set(const OptionSpec& spec, std::string_view value) {
  given_.push_back(&spec);
  switch (spec.id) {
    case OptionId::Help: options_.help = true; return true;
    case OptionId::Chip:
      options_.kind = chipio::FindChipKind(value);
      if (options_.kind == nullptr) {
        std::string kinds;
        for (const chipio::ChipKind& kind : chipio::ChipKindTable) kinds.append(" ").append(kind.name);
        return Fail("-c " + std::string(value) + ": KIND is one of" + kinds);
      }
      return true;
    case OptionId::Output:
      if (value.empty()) return Fail("-o needs a file name, or - for standard output");
      options_.output = std::string(value);
      return true;
    case OptionId::Format:
      if (value == "auto")
        options_.format = FileFormat::Auto;
      else if (value == "bin")
        options_.format = FileFormat::Binary;
      else if (value == "ihex")
        options_.format = FileFormat::IntelHex;
      else if (value == "srec")
        options_.format = FileFormat::Srecord;
      else
        return Fail("--format=" + std::string(value) + ": FMT is auto, bin, ihex or srec");
      return true;
    case OptionId::FileStart: return SetNumber(spec, value, options_.fileStart);
    case OptionId::ChipStart: return SetNumber(spec, value, options_.chipStart);
    case OptionId::Length:
      if (!SetNumber(spec, value, options_.length)) return false;
      // No range is empty: an empty one would only end in a misleading "no data".
      if (*options_.length == 0) return Fail("--length=" + std::string(value) + ": N is at least 1");
      return true;
    case OptionId::List: {
      std::optional<std::uint32_t> list;
      if (!SetNumber(spec, value, list)) return false;
      options_.list = *list;
      return true;
    }
    case OptionId::Vpp:
      options_.vpp = chipio::FindVpp(value);
      if (!options_.vpp) return Fail("--vpp=" + std::string(value) + ": V is 12.5, 21 or 25");
      return true;
    case OptionId::Vcc6: options_.vcc6 = true; return true;
    case OptionId::Quick: options_.quick = true; return true;
    case OptionId::Force: options_.force = true; return true;
    case OptionId::Json: options_.json = true; return true;
    case OptionId::Quiet: options_.quiet = true; return true;
    case OptionId::Count: return SetNumber(spec, value, options_.count);
    case OptionId::Log:
    case OptionId::JsonLog:
      if (value.empty()) return Fail(Shown(spec) + " needs a file name");
      (spec.id == OptionId::Log ? options_.log : options_.jsonLog) = std::string(value);
      return true;
    case OptionId::StopOnFail: options_.stopOnFail = true; return true;
    case OptionId::RecordSize:
      if (!SetNumber(spec, value, options_.recordSize)) return false;
      if (*options_.recordSize < 1 || *options_.recordSize > datafile::MaxHexRecordSize) {
        return Fail("--record-size=" + std::string(value) + ": N is 1 to 255");
      }
      return true;
    case OptionId::HexSegments: options_.hexSegments = true; return true;
    case OptionId::Crlf: options_.crlf = true; return true;
    case OptionId::AllowOverlap: options_.allowOverlap = true; return true;
    case OptionId::Fill: return SetFill(spec, value);
    case OptionId::Split:
      if (value == "even")
        options_.split = datafile::Split::Even;
      else if (value == "odd")
        options_.split = datafile::Split::Odd;
      else
        return Fail("--split=" + std::string(value) + ": HALF is even or odd");
      return true;
    case OptionId::Swap: options_.swap = true; return true;
    case OptionId::Offset: return SetNumber(spec, value, options_.offset);
  }
  return Fail("unknown option");
}

bool Parser::TakeCardOption(std::string_view arg, std::string_view name, bool hasValue) {
  std::string joined(arg);
  if (!hasValue) {
    for (std::string_view valued : kCardValueOptions) {
      if (name != valued) continue;
      if (next_ >= args_.size())
        return Fail("--" + std::string(name) + " needs a value: --" + std::string(name) + "=...");
      joined += "=" + std::string(args_[next_++]);
    }
  }
  const cardsim::OptionParse parsed = cardsim::parseCardOption(joined, options_.card);
  if (parsed.result == cardsim::OptionResult::Error) return Fail(parsed.error);
  if (parsed.result == cardsim::OptionResult::NotMine)
    return Fail("unknown option '" + std::string(arg) + "'");
  if (firstCardOption_.empty()) firstCardOption_ = "--" + std::string(name);
  return true;
}

bool Parser::TakeLong(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  const std::string_view name = arg.substr(2, eq == arg.npos ? arg.npos : eq - 2);
  const bool hasValue = eq != arg.npos;
  const OptionSpec* spec = FindLong(name);
  if (spec == nullptr) return TakeCardOption(arg, name, hasValue);
  std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
  if (spec->value.empty()) {
    if (hasValue) return Fail(Shown(*spec) + " takes no value");
  } else if (!hasValue && !NextValue(*spec, value)) {
    return false;
  }
  return Set(*spec, value);
}

// "-qc 2764", "-c2764", "-o-": letters, the last of which may take the rest or the next.
bool Parser::TakeShorts(std::string_view arg) {
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const OptionSpec* spec = FindShort(arg[i]);
    if (spec == nullptr) return Fail("unknown option '-" + std::string(1, arg[i]) + "'");
    if (spec->value.empty()) {
      if (!Set(*spec, {})) return false;
      continue;
    }
    std::string_view value = arg.substr(i + 1);
    if (value.empty() && !NextValue(*spec, value)) return false;
    return Set(*spec, value);
  }
  return true;
}

ParsedOptions Parser::Run() {
  if (args_.empty())
    return {options_,
            "a subcommand is needed: read, write, verify, blank, protect, kinds, sum, convert or batch"};
  const std::string_view first = args_[next_++];
  if (first == "--help" || first == "-h") {
    options_.help = true;
    return {options_, {}};
  }
  if (first == "--version") {
    options_.version = true;
    return {options_, {}};
  }
  for (const auto& [name, command] : kSubcommands) {
    if (first == name) options_.command = command;
  }
  if (options_.command == Subcommand::None)
    return {options_, "unknown subcommand '" + std::string(first) + "'"};
  bool operandsOnly = false;
  while (next_ < args_.size() && error_.empty()) {
    const std::string_view arg = args_[next_++];
    if (operandsOnly || arg == "-" || !arg.starts_with("-")) {
      operands_.emplace_back(arg);
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg.starts_with("--")) {
      TakeLong(arg);
    } else {
      TakeShorts(arg);
    }
  }
  if (error_.empty() && !options_.help) CheckTogether();
  return {std::move(options_), std::move(error_)};
}

bool Parser::CheckTogether() {
  const Subcommand command = options_.command;
  const std::string sub(SubcommandName(command));
  for (const OptionSpec* spec : given_) {
    if ((spec->appliesTo & Bit(command)) == 0) return Fail(Shown(*spec) + " does not apply to " + sub);
  }
  if (command == Subcommand::Convert) return CheckConvert();
  const bool fileSum = command == Subcommand::Sum && !operands_.empty();
  const bool usesCard = command != Subcommand::Kinds && !fileSum;
  if (!usesCard && !firstCardOption_.empty())
    return Fail(firstCardOption_ + " does not apply to " + sub + (fileSum ? " of a file" : ""));
  const bool batch = command == Subcommand::Batch;
  const bool takesFile =
      command == Subcommand::Write || command == Subcommand::Verify || command == Subcommand::Sum || batch;
  if (operands_.size() > (takesFile ? 1u : 0u))
    return Fail("one operand too many: '" + operands_.back() + "'");
  if ((command == Subcommand::Write || command == Subcommand::Verify) && operands_.empty())
    return Fail(sub + " needs a FILE, or - for standard input");
  if (batch && (operands_.empty() || operands_.front() == "-")) {
    return Fail("batch needs a FILE: standard input brings the answers between the chips");
  }
  if (batch && !options_.log.empty() && options_.log == options_.jsonLog)
    return Fail("--log and --json-log name the same file");
  if (!operands_.empty() && operands_.front().empty()) return Fail("FILE is an empty name");
  if (!operands_.empty()) options_.file = operands_.front();
  if (usesCard && options_.kind == nullptr) return Fail(sub + " needs the chip: -c KIND");
  if (command == Subcommand::Sum && !fileSum && options_.fileStart) return Fail("--file-start needs a FILE");
  if (fileSum && options_.chipStart) return Fail("--chip-start needs the chip, not a FILE");
  if (command == Subcommand::Read && options_.output.empty())
    return Fail("read needs the output: -o FILE, or -o - for standard output");
  if (options_.json && options_.output == "-") return Fail("--json and -o - both want standard output");
  if (command == Subcommand::Protect && options_.kind->type != chipio::Chip8751)
    return Fail("protect is for the 8751 only");
  if (options_.file == "-" && options_.output == "-")
    return Fail("standard input and output cannot both be data");
  if (!CheckRange()) return false;
  if (usesCard && options_.card.card == cardsim::CardChoice::Emulated && !options_.card.socket) {
    // Without --socket the emulated socket holds an erased chip of KIND, not kept.
    options_.card.socket = cardsim::findChipKind(options_.kind->name);
  }
  if (usesCard) {
    if (std::string error = cardsim::checkCardOptions(options_.card); !error.empty()) return Fail(error);
  }
  return true;
}

// convert IN OUT: two files and no card; standard input to standard output is a filter.
bool Parser::CheckConvert() {
  if (!firstCardOption_.empty()) return Fail(firstCardOption_ + " does not apply to convert");
  if (operands_.size() < 2) return Fail("convert needs IN and OUT, - for standard input or output");
  if (operands_.size() > 2) return Fail("one operand too many: '" + operands_.back() + "'");
  if (operands_[0].empty() || operands_[1].empty()) return Fail("convert: IN and OUT are file names, or -");
  options_.file = operands_[0];
  options_.output = operands_[1];
  if (options_.json && options_.output == "-") return Fail("--json and OUT - both want standard output");
  return true;
}

// The range against the chip: a start inside it, a length that ends inside it.
bool Parser::CheckRange() {
  if (options_.kind == nullptr) return true;
  const auto size = static_cast<std::uint32_t>(chipio::ChipTypeAt(options_.kind->type).size);
  const std::string kind(options_.kind->name);
  char text[160];
  if (options_.chipStart && *options_.chipStart >= size) {
    std::snprintf(text, sizeof text, "--chip-start=0x%X is past the %s's last address 0x%X",
                  *options_.chipStart, kind.c_str(), size - 1);
    return Fail(text);
  }
  const std::uint32_t start = options_.chipStart.value_or(0);
  if (options_.length && *options_.length > size - start) {
    std::snprintf(text, sizeof text, "--length=0x%X from 0x%X runs past the %s's last address 0x%X",
                  *options_.length, start, kind.c_str(), size - 1);
    return Fail(text);
  }
  return true;
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed = Parser(args).Run();
  // The line echoes what was typed: a control character in it (a line end, an escape)
  // would break the line or reach the terminal.
  for (char& c : parsed.error) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return parsed;
}

std::string_view SubcommandName(Subcommand command) {
  for (const auto& [name, value] : kSubcommands) {
    if (value == command) return name;
  }
  return "q19prog";
}

std::string_view FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::Auto: return "auto";
    case FileFormat::Binary: return "bin";
    case FileFormat::IntelHex: return "ihex";
    case FileFormat::Srecord: return "srec";
  }
  return "auto";
}

}  // namespace q19::q19prog
