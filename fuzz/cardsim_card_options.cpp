// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated card's options, one argument at a time as kestrel and cardchk hand them over:
// an argument that is refused or not a card option leaves the options as they were, a
// refusal always says why, and the check after the last argument holds for what it lets by.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardsim/card_options.h"
#include "cardsim/chip_kind.h"
#include "cardsim/image_name.h"
#include "fuzz/fuzz_arguments.h"

namespace {

using namespace q19::cardsim;

bool Same(const CardOptions& a, const CardOptions& b) {
  const CardFaults& f = a.faults;
  const CardFaults& g = b.faults;
  return a.card == b.card && a.socket == b.socket && a.image == b.image && a.seed == b.seed &&
         a.fast == b.fast && a.trace == b.trace && a.emulatorOnly == b.emulatorOnly &&
         f.noCard == g.noCard && f.stuckA == g.stuckA && f.stuckB == g.stuckB && f.stuckC == g.stuckC &&
         f.vccDead == g.vccDead && f.vccWrong == g.vccWrong && f.weakCells == g.weakCells &&
         f.stuckCells == g.stuckCells;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CardOptions options;
  for (std::string_view arg : q19::fuzz::SplitArguments(data, size)) {
    const CardOptions before = options;
    const OptionParse parsed = ParseCardOption(arg, options);
    switch (parsed.result) {
      case OptionResult::Handled:
        Check(arg.starts_with("--") && parsed.error.empty());
        break;
      case OptionResult::NotMine:
        Check(Same(options, before) && parsed.error.empty());
        break;
      case OptionResult::Error:
        Check(Same(options, before) && !parsed.error.empty());
        break;
    }
    Check(!(options.faults.vccDead && options.faults.vccWrong));
    if (parsed.result == OptionResult::Handled && arg.starts_with("--socket=")) {
      Check(options.socket.has_value() && options.image.empty() == (arg.find(':') == arg.npos));
      // Each chip of a run has a name, the same one for every chip without a number field.
      const std::string first = ChipImageName(options.image, 1);
      Check(options.image.empty() || (first == ChipImageName(options.image, 4000000000u)) != NumbersChips(options.image));
    }
  }
  const std::string error = CheckCardOptions(options);
  if (error.empty()) {
    Check(options.card == CardChoice::Emulated || options.emulatorOnly.empty());
    if (options.socket) {
      const std::uint32_t size = KindInfo(*options.socket).size;
      for (std::uint32_t cell : options.faults.weakCells) Check(cell < size);
      for (std::uint32_t cell : options.faults.stuckCells) Check(cell < size);
    }
  }
  return 0;
}
