// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/help.h"

#include "cardsim/card_options.h"
#include "project_version.h"
#include "q19prog/option_table.h"

namespace q19::q19prog {
namespace {

// Builds the texts that q19prog prints for --help and for its version. HelpText puts a text
// together from the top down: the usage part, the option lines for the subcommand asked, the
// card's options where a card can be involved, and the exit statuses at the end. The usage part
// comes from one table that serves two layouts, a one-line list for the whole program and a full
// description for a single subcommand. Subcommand::None stands for the program itself throughout.
// Nothing is kept between calls, so the texts can be asked for in any order.
constexpr std::string_view kExitStatus =
    "Exit status:\n"
    "  0  done\n"
    "  1  the chip is not as asked: verify or blank check failed, not erased, a byte\n"
    "     that does not program, a fault the emulated card noted\n"
    "  2  usage error\n"
    "  3  a file that cannot be read or written (a closed pipe or --trace included)\n"
    "  4  the card: no card, not available, a fault found, no permission\n"
    "  128+N  stopped by signal N (the card is idled at once; 130 for Ctrl-C)\n";

// `line` is the synopsis, shown in both layouts; `what` appears only in a subcommand's own help.
// Neither ends in a line feed, because HelpText adds the breaks around them.
struct Usage {
  Subcommand command;
  std::string_view line;
  std::string_view what;
};

// The rows are listed in this order in the program's help. A new subcommand needs a row here:
// without one it is missing from that list, and its own help starts at the option lines with no
// usage above them.
constexpr Usage kUsages[] = {
    {Subcommand::Read, "q19prog read -c KIND -o FILE|- [OPTION]...",
     "Reads the chip (or --chip-start and --length of it) into FILE."},
    {Subcommand::Write, "q19prog write -c KIND FILE|- [OPTION]...",
     "Programs the file's data into the chip, then verifies it: only the addresses the file\n"
     "gives (--fill programs the gaps too). A byte that needs a 0 bit set to 1 refuses the\n"
     "write before any pulse, unless --force."},
    {Subcommand::Verify, "q19prog verify -c KIND FILE|- [OPTION]...",
     "Compares the chip with the file's data."},
    {Subcommand::Blank, "q19prog blank -c KIND [OPTION]...", "Checks that every byte of the chip reads FF."},
    {Subcommand::Protect, "q19prog protect -c 8751 [OPTION]...",
     "Programs the 8751's lock, which makes its memory unreadable."},
    {Subcommand::Kinds, "q19prog kinds [--json]",
     "Lists the kinds with their size, Vpp, pulse line and algorithm."},
    {Subcommand::Sum, "q19prog sum FILE|-c KIND [OPTION]...",
     "The 16-bit sum and CRC-32 of a file's own data, or of the chip, on standard output."},
    {Subcommand::Batch, "q19prog batch -c KIND FILE [OPTION]...",
     "A production run: the file's data is read once, then programmed into chip after chip.\n"
     "Before each chip the card is idle (Vcc and Vpp off) and the program waits: on a\n"
     "terminal for Enter (q or Ctrl-D stops), from a pipe for one line per chip (an empty\n"
     "line; q stops, and so does the end of the input). Each chip is checked (a chip that\n"
     "is not erased fails, unprogrammed), programmed and verified, and gets one result line\n"
     "with the running totals. Ctrl-C while waiting ends the run; during a chip it idles the\n"
     "card at once and fails that chip. On the emulated card a %d or %03d in the --socket\n"
     "IMAGE is the chip's number, so each chip has its own image. Exit status 0 when every\n"
     "chip passed, 1 when any failed, none was programmed or fewer than --count. --serial\n"
     "writes each chip's number into its data, --insert-sum a checksum after it, --first\n"
     "goes on after a break; --json gives one summary at the end."},
    {Subcommand::Convert, "q19prog convert IN|- OUT|- [OPTION]...",
     "Converts a data file between binary, Intel HEX and S-records, without a card. IN's\n"
     "format is told by its content, OUT's by --format or its name. Addresses stay as they\n"
     "are unless --file-start, --length, --split or --offset move them; records keep their\n"
     "gaps unless --fill is given, binary output fills them with FF."},
};

std::string OptionLines(Subcommand command) {
  // ~0u has every bit set, so the program's help takes in the options of all subcommands, while a
  // single subcommand passes just its own bit.
  return cli::HelpLines(OptionTable(), command == Subcommand::None ? ~0u : Bit(command), 25);
}

}  // namespace

std::string HelpText(Subcommand command) {
  std::string text;
  if (command == Subcommand::None) {
    text =
        "Usage: q19prog SUBCOMMAND [OPTION]... [FILE]\n"
        "The Q19 EPROM programmer from the shell and from scripts.\n\nSubcommands:\n";
    // The view is made a std::string first, since a string literal and a string_view cannot be
    // joined with +.
    for (const Usage& usage : kUsages) text += "  " + std::string(usage.line) + "\n";
    text +=
        "\n'q19prog SUBCOMMAND --help' tells more of each. Numbers are decimal or 0x hexadecimal.\n"
        "Progress goes to standard error when it is a terminal; results go there too;\n"
        "data goes to standard output only with -o -, and the answers of sum and kinds.\n\nOptions:\n";
  } else {
    for (const Usage& usage : kUsages) {
      // The match assigns `text` instead of adding to it, so of two rows for the same command the
      // later would win.
      if (usage.command == command)
        text = "Usage: " + std::string(usage.line) + "\n" + std::string(usage.what) + "\n\nOptions:\n";
    }
  }
  text += OptionLines(command);
  // None passes this test too, so the program's help includes the card's options. Sum keeps them
  // because with -c it reads a chip.
  if (command != Subcommand::Kinds && command != Subcommand::Convert) {
    text += "\nThe card (not for kinds or convert, nor for sum of a FILE):\n";
    for (const std::string& line : cardsim::CardOptionHelp()) text += line + "\n";
    text += "  With --card=emu and no --socket the socket holds an erased chip of KIND, not kept.\n";
  }
  // The text so far ends its last line itself in the card branch, so this line feed makes the
  // blank line before the exit statuses.
  return text + "\n" + std::string(kExitStatus);
}

std::string VersionText() { return "q19prog " + std::string(kProjectVersion) + "\n"; }

}  // namespace q19::q19prog
