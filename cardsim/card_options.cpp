// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/card_options.h"

#include "cardsim/image_name.h"

#include <charconv>
#include <cstdio>

namespace q19::cardsim {
namespace {

// A hexadecimal number of 1 to `maxDigits` digits, with an optional 0x.
std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t maxDigits) {
  // The prefix doesn't count towards maxDigits. A bare "0x" is too short to be stripped and fails
  // below, where parsing stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The end check refuses trailing characters: "7G" would otherwise pass as 7.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes digits only and the whole text: a sign, a blank, a trailing letter or a number beyond 64
// bits gives nullopt.
std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string SocketError(std::string_view value) {
  std::string text = "--socket=" + std::string(value) + ": KIND is one of";
  for (const ChipKindInfo& info : AllChipKinds()) text.append(" ").append(info.name);
  return text + ", IMAGE a file name";
}

OptionParse SetSocket(std::string_view value, CardOptions& options) {
  const std::size_t colon = value.find(':');
  // Without a colon the position is npos and substr returns the whole value as the kind.
  const auto kind = FindChipKind(value.substr(0, colon));
  if (!kind) return {OptionResult::Error, SocketError(value)};
  std::string image;
  if (colon != std::string_view::npos) {
    // Only the first colon separates, so IMAGE may contain colons itself: "2764:a:b" gives the
    // image "a:b".
    image = std::string(value.substr(colon + 1));
    if (image.empty()) return {OptionResult::Error, SocketError(value)};
  }
  options.socket = kind;
  // Assigned even when empty, so a later --socket without IMAGE drops the image of an earlier one.
  options.image = std::move(image);
  return {OptionResult::Handled, {}};
}

}  // namespace

std::string AddFault(std::string_view name, CardFaults& faults) {
  const std::size_t colon = name.find(':');
  const std::string_view key = name.substr(0, colon);
  const std::string_view arg = colon == std::string_view::npos ? std::string_view() : name.substr(colon + 1);
  // Tells "no-card" from "no-card:", which both leave arg empty; the second is refused.
  const bool hasArg = colon != std::string_view::npos;
  const std::string bad = "--fault=" + std::string(name) + ": ";
  if (key == "no-card" && !hasArg) {
    faults.noCard = true;
  } else if (key == "vcc-dead" && !hasArg) {
    faults.vccDead = true;
  } else if (key == "stuck-a" || key == "stuck-b" || key == "stuck-c") {
    // The length test comes first, so a missing or empty N is refused before arg[0] is read.
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '7') return bad + "N is a bit number 0 to 7";
    const auto bit = static_cast<std::uint8_t>(1u << (arg[0] - '0'));
    std::uint8_t& mask = key == "stuck-a" ? faults.stuckA : key == "stuck-b" ? faults.stuckB : faults.stuckC;
    // Repeated options add up: stuck-a:0 and stuck-a:5 give 0x01 | 0x20 = 0x21.
    mask |= bit;
  } else if (key == "vcc-wrong") {
    // Two digits at most, so the cast to a byte below loses nothing.
    const auto value = ParseHex(arg, 2);
    if (!value) return bad + "HH is the PortB value in hexadecimal, such as 7F";
    faults.vccWrong = static_cast<std::uint8_t>(*value);
  } else if (key == "weak" || key == "stuck-cell") {
    // Only the digit count is limited here. CheckCardOptions compares the address with the chip's
    // size, because --socket may come after --fault.
    const auto address = ParseHex(arg, 5);
    if (!address) return bad + "ADDR is a chip address in hexadecimal";
    (key == "weak" ? faults.weakCells : faults.stuckCells).push_back(*address);
  } else {
    return bad + "the faults are no-card, stuck-a:N, stuck-b:N, stuck-c:N, vcc-dead, "
                 "vcc-wrong:HH, weak:ADDR and stuck-cell:ADDR";
  }
  // Tested after the field is set, so the pair is caught in either order. On this error faults has
  // already changed, which is why ParseCardOption passes in a copy.
  if (faults.vccDead && faults.vccWrong) return bad + "vcc-dead and vcc-wrong exclude each other";
  return {};
}

OptionParse ParseCardOption(std::string_view arg, CardOptions& options) {
  if (!arg.starts_with("--")) return {OptionResult::NotMine, {}};
  const std::size_t eq = arg.find('=');
  // For "--card=emu" eq is 6, so the four characters after the dashes, "card", are the name.
  const std::string_view name = arg.substr(2, eq == std::string_view::npos ? arg.npos : eq - 2);
  const bool hasValue = eq != std::string_view::npos;
  const std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
  const bool known = name == "card" || name == "socket" || name == "fault" || name == "seed" ||
                     name == "fast" || name == "trace";
  // Must precede the value checks: an option of another parser has to come back as NotMine, not as
  // an error about its value.
  if (!known) return {OptionResult::NotMine, {}};
  if (name == "fast") {
    if (hasValue) return {OptionResult::Error, "--fast takes no value"};
  } else if (value.empty()) {
    return {OptionResult::Error, "--" + std::string(name) + " needs a value: --" +
                                     std::string(name) + "=..."};
  }
  // All changes go to a copy that replaces options only at the end, so a refused option leaves the
  // caller's settings as they were.
  CardOptions next = options;
  if (name == "card") {
    if (value != "hw" && value != "emu") return {OptionResult::Error, "--card is hw or emu"};
    next.card = value == "hw" ? CardChoice::Hardware : CardChoice::Emulated;
  } else if (name == "socket") {
    OptionParse parsed = SetSocket(value, next);
    if (parsed.result != OptionResult::Handled) return parsed;
  } else if (name == "fault") {
    std::string error = AddFault(value, next.faults);
    if (!error.empty()) return {OptionResult::Error, std::move(error)};
  } else if (name == "seed") {
    const auto seed = ParseDecimal(value);
    if (!seed) return {OptionResult::Error, "--seed=" + std::string(value) + ": N is a decimal number"};
    next.seed = *seed;
  } else if (name == "fast") {
    next.fast = true;
  } else {
    next.trace = std::string(value);
  }
  // Keeps the first option that needs the emulator, for the message in CheckCardOptions. It can't
  // be refused here, since --card=emu may still follow.
  if (name != "card" && name != "trace" && next.emulatorOnly.empty()) next.emulatorOnly = "--" + std::string(name);
  options = std::move(next);
  return {OptionResult::Handled, {}};
}

// Judges combinations, so it belongs after the last option has been parsed. Returns the first
// conflict found, or an empty string when there is none.
std::string CheckCardOptions(const CardOptions& options) {
  if (options.card == CardChoice::Hardware && !options.emulatorOnly.empty()) {
    return options.emulatorOnly + " works only with the emulated card: add --card=emu";
  }
  if (options.card == CardChoice::Emulated && !options.socket &&
      (!options.faults.weakCells.empty() || !options.faults.stuckCells.empty())) {
    return "--fault=weak and --fault=stuck-cell need a chip: add --socket=KIND";
  }
  // The trace and the chip's contents are both written to disk, so with one name for both they
  // would overwrite each other.
  if (!options.trace.empty() && !options.image.empty() && SameFile(options.trace, ChipImageName(options.image, 1)))
    return "--trace and the --socket image name the same file";
  if (options.socket) {
    const ChipKindInfo& info = KindInfo(*options.socket);
    for (const auto* cells : {&options.faults.weakCells, &options.faults.stuckCells}) {
      for (std::uint32_t cell : *cells) {
        // Cells count from 0, so the size itself is already outside: with a size of 0x800, 7FF
        // passes and 800 is refused.
        if (cell >= info.size) {
          char text[96];
          // The name is a string_view, which need not end in a null; the temporary string supplies
          // the one %s needs and lives until the call returns.
          std::snprintf(text, sizeof text, "--fault: cell %X is outside the %s (0 to %X)", cell,
                        std::string(info.name).c_str(), info.size - 1);
          return text;
        }
      }
    }
  }
  return {};
}

// One string per line of output. The text is written by hand, so a new option, fault or chip kind
// must be added here as well as where it is parsed.
std::vector<std::string> CardOptionHelp() {
  return {
      "  --card=hw|emu          the card on ports 0x340-0x343 (default), or the emulated card",
      "  --socket=KIND[:IMAGE]  the emulated chip: 2716 2732 2764 2764A 27128 27128A 27256",
      "                         27512 271001 8751 8755A; IMAGE keeps its contents (created",
      "                         erased); without IMAGE an erased chip that is not kept",
      "  --fault=NAME           an emulated card fault, repeatable: no-card, stuck-a:N,",
      "                         stuck-b:N, stuck-c:N (bit N reads 1), vcc-dead, vcc-wrong:HH,",
      "                         weak:ADDR (never verifies), stuck-cell:ADDR (reads 00)",
      "  --seed=N               which emulated cells need more pulses (default 1)",
      "  --fast                 delays take no real time (emulated card only)",
      "  --trace=FILE           write every port access and emulator warning to FILE",
  };
}

}  // namespace q19::cardsim
