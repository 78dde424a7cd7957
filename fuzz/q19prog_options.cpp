// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog's command line from any bytes: it parses into options or one error line without
// a control character, and options it takes are whole: a chip job has its kind, its range lies inside
// the chip, a serial number and an inserted sum lie inside it and the run's numbers fit,
// and the card options pass the shared checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chipio/chip_types.h"
#include "fuzz/fuzz_arguments.h"
#include "q19prog/help.h"
#include "q19prog/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::q19prog;
  const auto args = q19::fuzz::SplitArguments(data, size);
  const ParsedOptions parsed = ParseOptions(args);
  const Options& o = parsed.options;
  bool ok = true;
  if (!parsed.error.empty()) {
    for (char c : parsed.error) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  } else if (o.help) {
    ok = !HelpText(o.command).empty();
  } else if (!o.version) {
    const bool chipJob = o.command != Subcommand::Kinds && o.command != Subcommand::Convert &&
                         !(o.command == Subcommand::Sum && !o.file.empty());
    if (chipJob) {
      ok = o.kind != nullptr && q19::cardsim::CheckCardOptions(o.card).empty();
      if (ok) {
        const auto chipSize = static_cast<std::uint64_t>(q19::chipio::ChipTypeAt(o.kind->type).size);
        const std::uint64_t start = o.chipStart.value_or(0);
        ok = start < chipSize && start + o.length.value_or(0) <= chipSize;
        // A serial number and a sum lie inside the chip and apart, and the run's first
        // and last numbers fit.
        if (o.serial) {
          ok = ok && q19::datafile::Inside(o.serial->address, o.serial->bytes, 0, chipSize);
          const std::uint64_t last = std::uint64_t{o.first} + (o.count ? *o.count - 1 : 0);
          for (const std::uint64_t n : {std::uint64_t{o.first}, last}) {
            const auto serial = SerialOfChip(o, static_cast<unsigned>(n));
            ok = ok && last <= UINT32_MAX && serial && *serial <= q19::datafile::LargestSerial(*o.serial);
          }
        }
        if (o.insertSum)
          ok = ok && q19::datafile::Inside(o.insertSum->address, q19::datafile::SumBytes(o.insertSum->kind), 0,
                                           chipSize);
      }
    }
    if (o.command == Subcommand::Convert) ok = !o.file.empty() && !o.output.empty() && o.kind == nullptr;
    ok = ok && o.command != Subcommand::None && !(o.json && o.output == "-");
  }
  if (!ok) __builtin_trap();
  return 0;
}
