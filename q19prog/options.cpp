// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "datafile/image_hex_writer.h"
#include "cardsim/image_name.h"
#include "cli/card_line.h"
#include "q19prog/option_table.h"
#include "q19prog/stamp_options.h"

namespace q19::q19prog {
namespace {

// Turns the command line into an Options value or an error text, and does the arithmetic of serial
// numbers. Parser takes the subcommand, stores the items in the order typed, and only then checks
// them together, because a check may need an option that comes later on the line. Its methods
// share options_, the record of what was given, and error_, which holds the message when one of
// them returns false. Checks that need the chip kind either follow the test for a missing kind or
// return early without one. SerialOfChip and LastNumberedChip work on Options alone, and the
// parser uses the first of them too.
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
// Compares the number of rows, nine, with Batch's numeric value, so an enumerator added before
// Batch without a name here stops the build. Batch has to stay the last enumerator for this to
// work.
static_assert(kSubcommands.size() == static_cast<std::size_t>(Subcommand::Batch), "a name for every subcommand");

using cli::Shown;

// Walks the arguments once; the options are then checked together.
class Parser {
 public:
  // Keeps a view of the arguments, not a copy, so their text must outlive the parser.
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}
  // Good for one call on a Parser: it advances next_ and moves options_ and error_ out at the end.
  ParsedOptions Run();

 private:
  // Keeps the first message and drops later ones, so a follow-on fault cannot hide the cause. The
  // result is always false, which lets a check end with return Fail(...).
  bool Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
    return false;
  }
  bool Take(const cli::Item& item);
  bool Set(const cli::Option& spec, std::string_view value);
  bool SetNumber(const cli::Option& spec, std::string_view value, std::optional<std::uint32_t>& out);
  bool SetFill(const cli::Option& spec, std::string_view value);
  bool SetAtLeastOne(const cli::Option& spec, std::string_view value, std::uint32_t& out);
  bool Given(OptionId id) const;
  std::string GivenText(OptionId id) const;
  bool CheckStamps();
  bool CheckSerialFits();
  bool CheckTogether();
  bool CheckConvert();
  bool CheckRange();
  bool CheckVpp();
  bool CheckOutputsDistinct();

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  Options options_;
  std::vector<std::string> operands_;
  // In the order typed, repeats included. givenValues_ holds the value at the same index, so the
  // two must grow together, as they do in Set.
  std::vector<const cli::Option*> given_;
  std::vector<std::string> givenValues_;  // of given_, as typed
  // Card options do not enter given_, whose entries are tested against the subcommand's scope bit.
  // This one name is enough to refuse them where no card is used.
  std::string firstCardOption_;
  std::string error_;
};

// Digits only (hexadecimal after 0x): a number, though perhaps one too large for 32 bits.
bool AllDigits(std::string_view text) {
  // A bare 0x is too short to count as hexadecimal, so its x fails the digit test below.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  });
}

bool Parser::SetNumber(const cli::Option& spec, std::string_view value, std::optional<std::uint32_t>& out) {
  out = ParseNumber(value);
  // The value's form picks the message: 4294967296 is all digits, so it is reported as too large,
  // while 12k is reported as no number. In both cases out has already been set to empty.
  if (!out)
    return Fail(Shown(spec) + "=" + std::string(value) + ": " + std::string(spec.value) +
                (AllDigits(value) ? " is at most 4294967295 (0xFFFFFFFF)" : " is a number, decimal or with 0x"));
  return true;
}

// Two hexadecimal digits (or one), as a byte is written in a data file: FF, 0, 5a.
bool Parser::SetFill(const cli::Option& spec, std::string_view value) {
  std::uint32_t byte = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), byte, 16);
  // In base 16 from_chars does not skip a 0x prefix: for the text 0x it reads the 0 and stops at
  // the x, so the test of end refuses it. With at most two digits the value cannot pass FF, and
  // the cast to a byte loses nothing.
  if (value.empty() || value.size() > 2 || ec != std::errc() || end != value.data() + value.size()) {
    return Fail(Shown(spec) + "=" + std::string(value) + ": HH is a byte in hexadecimal, 00 to FF");
  }
  options_.fill = static_cast<std::uint8_t>(byte);
  return true;
}

bool Parser::SetAtLeastOne(const cli::Option& spec, std::string_view value, std::uint32_t& out) {
  // Parsing into a local leaves out at its earlier value when the text is refused. Zero has to be
  // kept out because SerialOfChip has no number for chip 0 and LastNumberedChip divides by the
  // step.
  std::optional<std::uint32_t> number;
  if (!SetNumber(spec, value, number)) return false;
  if (*number == 0) return Fail(Shown(spec) + "=" + std::string(value) + ": N is at least 1");
  out = *number;
  return true;
}

bool Parser::Given(OptionId id) const {
  for (const cli::Option* spec : given_) {
    if (IdOf(*spec) == id) return true;
  }
  return false;
}

// "--serial=0x10:2:bcd" as the user typed it (the last time given).
std::string Parser::GivenText(OptionId id) const {
  // The test comes before the decrement, so the index runs from the last entry down to 0 without
  // wrapping, and an empty list skips the loop. Going backwards finds the value that Set stored
  // last.
  for (std::size_t i = given_.size(); i-- > 0;) {
    if (IdOf(*given_[i]) == id) return Shown(*given_[i]) + "=" + givenValues_[i];
  }
  return {};
}

bool Parser::Set(const cli::Option& spec, std::string_view value) {
  // Recorded even when the value is refused below. When an option with a value is repeated, both
  // uses are recorded and the later value replaces the earlier one in options_.
  given_.push_back(&spec);
  givenValues_.emplace_back(value);
  switch (IdOf(spec)) {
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
    // The optional keeps an explicit 0 apart from an option not given: CheckTogether refuses even
    // --file-start=0 for a sum without a FILE.
    case OptionId::FileStart: return SetNumber(spec, value, options_.fileStart);
    case OptionId::ChipStart: return SetNumber(spec, value, options_.chipStart);
    case OptionId::Length:
      if (!SetNumber(spec, value, options_.length)) return false;
      // No range is empty: an empty one would only end in a misleading "no data".
      if (*options_.length == 0) return Fail("--length=" + std::string(value) + ": N is at least 1");
      return true;
    case OptionId::List: {
      // Zero is accepted here, unlike for --length and --count.
      std::optional<std::uint32_t> list;
      if (!SetNumber(spec, value, list)) return false;
      options_.list = *list;
      return true;
    }
    case OptionId::Vpp:
      options_.vpp = chipio::FindVpp(value);
      if (!options_.vpp) return Fail("--vpp=" + std::string(value) + ": V is 12.5, 21 or 25");
      return true;
    case OptionId::HighVpp: options_.highVpp = true; return true;
    case OptionId::Vcc6: options_.vcc6 = true; return true;
    case OptionId::Quick: options_.quick = true; return true;
    case OptionId::Force: options_.force = true; return true;
    case OptionId::Json: options_.json = true; return true;
    case OptionId::Quiet: options_.quiet = true; return true;
    case OptionId::Count:
      if (!SetNumber(spec, value, options_.count)) return false;
      // CheckSerialFits subtracts 1 from the count, which would wrap for zero.
      if (*options_.count == 0) return Fail("--count=" + std::string(value) + ": N is at least 1");
      return true;
    case OptionId::Log:
    case OptionId::JsonLog:
      if (value.empty()) return Fail(Shown(spec) + " needs a file name");
      (IdOf(spec) == OptionId::Log ? options_.log : options_.jsonLog) = std::string(value);
      return true;
    case OptionId::StopOnFail: options_.stopOnFail = true; return true;
    case OptionId::First: return SetAtLeastOne(spec, value, options_.first);
    case OptionId::Serial: {
      // Only the field's own syntax is settled here. Whether it lies inside the chip waits for
      // CheckStamps, since -c may come later on the line.
      SerialParse parsed = ParseSerialField(value);
      if (!parsed.field) return Fail(Shown(spec) + "=" + std::string(value) + ": " + parsed.error);
      options_.serial = parsed.field;
      return true;
    }
    case OptionId::SerialStart: {
      std::optional<std::uint32_t> start;
      if (!SetNumber(spec, value, start)) return false;
      options_.serialStart = *start;
      return true;
    }
    case OptionId::SerialStep: return SetAtLeastOne(spec, value, options_.serialStep);
    case OptionId::InsertSum: {
      SumParse parsed = ParseSumField(value);
      if (!parsed.field) return Fail(Shown(spec) + "=" + std::string(value) + ": " + parsed.error);
      options_.insertSum = parsed.field;
      return true;
    }
    case OptionId::RecordSize:
      if (!SetNumber(spec, value, options_.recordSize)) return false;
      // The limit applies whatever the output format is. The message spells it out as 255, so the
      // two must change together.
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
    case OptionId::Truncate: options_.truncate = true; return true;
    case OptionId::Crc32: options_.crc32Only = true; return true;
    case OptionId::Sum16: options_.sum16Only = true; return true;
    case OptionId::StartAddress: return SetNumber(spec, value, options_.startAddress);
  }
  // Reached only by an id without a case above. As the switch has no default, a compiler can warn
  // about an enumerator that was left out.
  return Fail("unknown option");
}

bool Parser::Take(const cli::Item& item) {
  // Operands are only collected here, because how many are allowed depends on the subcommand.
  if (item.option == nullptr) {
    operands_.emplace_back(item.value);
    return true;
  }
  if (!cli::IsCardOption(*item.option)) return Set(*item.option, item.value);
  // An empty string means the option was accepted, and only then is its name remembered for later
  // messages.
  if (std::string error = cli::TakeCardOption(item, options_.card); !error.empty()) return Fail(error);
  if (firstCardOption_.empty()) firstCardOption_ = Shown(*item.option);
  return true;
}

ParsedOptions Parser::Run() {
  if (args_.empty())
    return {options_,
            "a subcommand is needed: read, write, verify, blank, protect, kinds, sum, convert or batch"};
  const std::string_view first = args_[next_++];
  // This handles --help in first place, with no subcommand. A later --help arrives through Set.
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
  // What was given before a fault in the line is taken first, so the first fault is named.
  const cli::ParsedLine line = cli::ParseLine({OptionTable(), cli::CardOptionTable()}, args_.subspan(next_));
  for (const cli::Item& item : line.items) {
    if (!Take(item)) break;
  }
  // Has an effect only if no item failed before. With --length=0 ahead of a fault that ParseLine
  // reports, error_ already holds the message about the length and this one is dropped.
  if (!line.error.empty()) Fail(line.error);
  // With --help the options need not be complete, so read --help asks for neither -c nor -o. A bad
  // value found by Take is still reported.
  if (error_.empty() && !options_.help) CheckTogether();
  return {std::move(options_), std::move(error_)};
}

bool Parser::CheckTogether() {
  const Subcommand command = options_.command;
  const std::string sub(SubcommandName(command));
  // Scope is tested first, so the checks below can rely on it: convert, for instance, cannot get
  // past here with -c.
  for (const cli::Option* spec : given_) {
    if ((spec->scope & Bit(command)) == 0) return Fail(Shown(*spec) + " does not apply to " + sub);
  }
  // Leaves before the chip checks, since -c and --chip-start are out of convert's scope and there
  // is no chip size to measure against.
  if (command == Subcommand::Convert) return CheckConvert();
  // sum has two forms: with a FILE it uses no card and -c is optional, without one it needs -c and
  // accepts card options.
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
  if (!operands_.empty() && operands_.front().empty()) return Fail("FILE is an empty name");
  if (!operands_.empty()) options_.file = operands_.front();
  // Past this point a job that uses the card has a kind, which the protect test and the default
  // socket below dereference. It can still be null for kinds and for the sum of a file.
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
  if (!CheckStamps()) return false;
  if (!CheckVpp()) return false;
  if (usesCard && options_.card.card == cardsim::CardChoice::Emulated && !options_.card.socket) {
    // Without --socket the emulated socket holds an erased chip of KIND, not kept.
    options_.card.socket = cardsim::FindChipKind(options_.kind->name);
  }
  if (usesCard) {
    // Comes after the default socket is filled in, so the card options are checked in their final
    // form.
    if (std::string error = cardsim::CheckCardOptions(options_.card); !error.empty()) return Fail(error);
  }
  return CheckOutputsDistinct();
}

// A voltage above the datasheet's is never applied by a slip of the finger: it burns most
// chips (the table's voltages rise with the index).
bool Parser::CheckVpp() {
  // Both sides are indices into the voltage table, and comparing them compares the voltages. For a
  // kind that asks 12.5 V, --vpp=21 is refused unless --high-vpp is given; a voltage at or below
  // the kind's own needs no confirmation.
  if (!options_.vpp || options_.kind == nullptr || *options_.vpp <= options_.kind->vpp || options_.highVpp)
    return true;
  const std::string asked(chipio::VppAt(*options_.vpp).label);
  return Fail(GivenText(OptionId::Vpp) + ": " + asked + " V is above the " +
              std::string(chipio::VppAt(options_.kind->vpp).label) + " V the " + std::string(options_.kind->name) +
              "'s datasheet asks; --high-vpp applies it all the same");
}

// Every file the run writes is a file of its own: a trace over the chip image or the log
// would destroy it.
bool Parser::CheckOutputsDistinct() {
  std::vector<std::pair<std::string, std::string>> outputs;  // what names it, the path
  if (!options_.output.empty() && options_.output != "-" && options_.command != Subcommand::Convert)
    outputs.emplace_back("-o", options_.output);
  if (!options_.log.empty()) outputs.emplace_back("--log", options_.log);
  if (!options_.jsonLog.empty()) outputs.emplace_back("--json-log", options_.jsonLog);
  if (!options_.card.trace.empty()) outputs.emplace_back("--trace", options_.card.trace);
  // The path compared is the one ChipImageName gives for chip 1, not the option's text as typed.
  if (!options_.card.image.empty()) outputs.emplace_back("the --socket image", cardsim::ChipImageName(options_.card.image, 1));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Starting j after i compares each pair once and never a file with itself.
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (cardsim::SameFile(outputs[i].second, outputs[j].second))
        return Fail(outputs[i].first + " and " + outputs[j].first + " name the same file");
    }
  }
  return true;
}

// convert IN OUT: two files and no card; standard input to standard output is a filter.
bool Parser::CheckConvert() {
  // The scope loop in CheckTogether looks at given_ alone and so has not seen the card options.
  if (!firstCardOption_.empty()) return Fail(firstCardOption_ + " does not apply to convert");
  // The count must be settled before operands_[0] and operands_[1] are read.
  if (operands_.size() < 2) return Fail("convert needs IN and OUT, - for standard input or output");
  if (operands_.size() > 2) return Fail("one operand too many: '" + operands_.back() + "'");
  if (operands_[0].empty() || operands_[1].empty()) return Fail("convert: IN and OUT are file names, or -");
  options_.file = operands_[0];
  options_.output = operands_[1];
  if (options_.json && options_.output == "-") return Fail("--json and OUT - both want standard output");
  return true;
}

// The serial number and the sum inside the chip, apart, and every number asked for fits.
bool Parser::CheckStamps() {
  for (const OptionId id : {OptionId::SerialStart, OptionId::SerialStep}) {
    if (Given(id) && !options_.serial) {
      // GivenText includes the value, so everything from the equals sign on is cut:
      // --serial-start=5 is named as --serial-start.
      const std::string option = GivenText(id);
      return Fail(option.substr(0, option.find('=')) + " needs --serial");
    }
  }
  // Without a kind this is kinds or the sum of a file, and neither --serial nor --insert-sum
  // applies to those.
  if (options_.kind == nullptr) return true;
  const auto size = static_cast<std::uint32_t>(chipio::ChipTypeAt(options_.kind->type).size);
  char text[200];
  const auto inChip = [&](OptionId id, std::uint32_t address, std::uint32_t bytes) {
    // In a chip of 0x800 bytes, one byte at 0x7FF fits, while two bytes there would run to 0x800
    // and are refused.
    if (datafile::Inside(address, bytes, 0, size)) return true;
    const bool one = bytes == 1;
    // The option is quoted as typed and can be long; snprintf cuts the message to the buffer.
    std::snprintf(text, sizeof text, "%s: %u byte%s at 0x%X run%s past the %s's last address 0x%X",
                  GivenText(id).c_str(), bytes, one ? "" : "s", address, one ? "s" : "",
                  std::string(options_.kind->name).c_str(), size - 1);
    return Fail(text);
  };
  if (options_.serial && !inChip(OptionId::Serial, options_.serial->address, options_.serial->bytes)) return false;
  if (options_.insertSum &&
      !inChip(OptionId::InsertSum, options_.insertSum->address, datafile::SumBytes(options_.insertSum->kind)))
    return false;
  if (options_.serial && options_.insertSum) {
    const std::uint32_t sumBytes = datafile::SumBytes(options_.insertSum->kind);
    // Each field covers its address up to, but not including, address plus bytes. A serial number
    // of 2 bytes at 0x10 ends at 0x12, so a sum at 0x12 is apart from it and one at 0x11 overlaps.
    // The additions cannot wrap, because both fields have already passed inChip.
    const bool apart = options_.serial->address + options_.serial->bytes <= options_.insertSum->address ||
                       options_.insertSum->address + sumBytes <= options_.serial->address;
    if (!apart) return Fail(GivenText(OptionId::Serial) + " and " + GivenText(OptionId::InsertSum) + " overlap");
  }
  return CheckSerialFits();
}

// The first chip's number (and with --count the last one's) must fit the field, and the
// chip numbers 32 bits.
bool Parser::CheckSerialFits() {
  // Added in 64 bits so that a run past the 32-bit limit shows up instead of wrapping. --first=5
  // with --count=10 gives 14; without --count, last equals first.
  const std::uint64_t last = std::uint64_t{options_.first} + (options_.count ? *options_.count - 1 : 0);
  if (last > UINT32_MAX) {
    return Fail(GivenText(OptionId::First) + " with " + GivenText(OptionId::Count) +
                " runs past chip number 4294967295");
  }
  if (!options_.serial) return true;
  const datafile::SerialField& field = *options_.serial;
  // Serial numbers rise with the chip number, as the step is at least 1, so if both ends fit,
  // those between them fit too. Testing the first chip first makes the message name it when even
  // that one fails.
  for (const std::uint64_t number : {std::uint64_t{options_.first}, last}) {
    const std::optional<std::uint64_t> serial = SerialOfChip(options_, static_cast<unsigned>(number));
    if (serial && *serial <= datafile::LargestSerial(field)) continue;
    const std::string value =
        serial ? std::to_string(*serial) : std::string("past 64 bits");
    return Fail("chip " + std::to_string(number) + "'s serial number (" + value + ") does not fit in " +
                GivenText(OptionId::Serial) + ", which holds at most " +
                std::to_string(datafile::LargestSerial(field)));
  }
  return true;
}

// The range against the chip: a start inside it, a length that ends inside it.
bool Parser::CheckRange() {
  // No kind means no size to compare with, as for the sum of a file given without -c.
  if (options_.kind == nullptr) return true;
  const auto size = static_cast<std::uint32_t>(chipio::ChipTypeAt(options_.kind->type).size);
  const std::string kind(options_.kind->name);
  char text[160];
  // Must come before the length test: a start below size keeps size - start from wrapping.
  if (options_.chipStart && *options_.chipStart >= size) {
    std::snprintf(text, sizeof text, "--chip-start=0x%X is past the %s's last address 0x%X",
                  *options_.chipStart, kind.c_str(), size - 1);
    return Fail(text);
  }
  const std::uint32_t start = options_.chipStart.value_or(0);
  // Compares with the room left rather than adding start and length, whose sum could pass 32 bits.
  // In a chip of 0x800 bytes with start 0x700, a length of 0x100 is accepted and 0x101 is refused.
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
  // Messages quote arguments as typed, so all of them pass through OneLine at this one exit.
  parsed.error = cli::OneLine(std::move(parsed.error));
  return parsed;
}

std::string_view SubcommandName(Subcommand command) {
  for (const auto& [name, value] : kSubcommands) {
    if (value == command) return name;
  }
  // Subcommand::None has no row in the table, so a command line without a valid subcommand gets
  // the program's name.
  return "q19prog";
}

std::string_view FormatName(FileFormat format) {
  switch (format) {
    // These words are the ones --format accepts in Parser::Set, and the two lists must agree.
    case FileFormat::Auto: return "auto";
    case FileFormat::Binary: return "bin";
    case FileFormat::IntelHex: return "ihex";
    case FileFormat::Srecord: return "srec";
  }
  return "auto";
}

std::optional<std::uint64_t> SerialOfChip(const Options& options, unsigned number) {
  // Chip numbers begin at 1, and for 0 the subtraction below would wrap.
  if (!options.serial || number == 0) return std::nullopt;
  std::uint64_t steps = 0;
  std::uint64_t serial = 0;
  // Chip 1 gets serialStart itself: with start 100 and step 2, chip 14 gets 13 * 2 + 100 = 126. A
  // result past 64 bits yields no number instead of a wrapped one.
  if (__builtin_mul_overflow(std::uint64_t{number} - 1, std::uint64_t{options.serialStep}, &steps) ||
      __builtin_add_overflow(steps, std::uint64_t{options.serialStart}, &serial))
    return std::nullopt;
  return serial;
}

std::optional<unsigned> LastNumberedChip(const Options& options) {
  // No limit is reported when there is no serial field, which differs from the 0 returned when not
  // even chip 1's number fits.
  if (!options.serial) return std::nullopt;
  const std::uint64_t largest = datafile::LargestSerial(*options.serial);
  // Also keeps the unsigned subtraction below from wrapping.
  if (options.serialStart > largest) return 0;
  // Counts from chip 1, whatever --first says. With a largest value of 255, start 250 and step 2,
  // (255 - 250) / 2 + 1 gives 3 chips, numbered 250, 252 and 254. The step must not be zero, which
  // SetAtLeastOne ensures for --serial-step.
  const std::uint64_t chips = (largest - options.serialStart) / options.serialStep + 1;
  // The cap matches the largest chip number that CheckSerialFits allows.
  return static_cast<unsigned>(std::min<std::uint64_t>(chips, UINT32_MAX));
}

}  // namespace q19::q19prog
