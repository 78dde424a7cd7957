// SPDX-License-Identifier: GPL-3.0-or-later
// The card options kestrel and cardchk share: which card, the emulated socket and its
// faults, the clock, the trace. Checked here, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/card_faults.h"
#include "cardsim/chip_kind.h"

namespace q19::cardsim {

enum class CardChoice : std::uint8_t { Hardware, Emulated };

struct CardOptions {
  CardChoice card = CardChoice::Hardware;  // --card=hw|emu
  std::optional<ChipKind> socket;          // --socket=KIND; empty socket when not given
  std::string image;                       // --socket=KIND:IMAGE; "" = an erased chip not kept
  CardFaults faults;                       // --fault=NAME, repeatable
  std::uint64_t seed = 1;                  // --seed=N
  bool fast = false;                       // --fast: delays take no real time
  std::string trace;                       // --trace=FILE; "" = none
  std::string emulatorOnly;                // first option given that needs --card=emu
};

enum class OptionResult : std::uint8_t { Handled, NotMine, Error };

struct OptionParse {
  OptionResult result;
  std::string error;  // for Error: one line naming the option
};

// Takes one command-line argument; leaves `options` as it was unless Handled.
OptionParse ParseCardOption(std::string_view arg, CardOptions& options);
// Checks the options together (after the last argument); returns "" or an error line.
std::string CheckCardOptions(const CardOptions& options);
// The --help lines for these options, without line ends.
std::vector<std::string> CardOptionHelp();

}  // namespace q19::cardsim
