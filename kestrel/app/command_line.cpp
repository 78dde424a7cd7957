// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/command_line.h"

#include "cli/card_line.h"
#include "project_version.h"

namespace q19::kestrel {
namespace {

// Splits kestrel's arguments between the parser shared by the card programs and a local handler
// for the printer option, and gathers both results in one CommandLine. The handler writes the
// printer destination into that result while the shared parser runs; the card options and the mono
// flag are copied afterwards, and only for a run. Errors from either side pass through one helper
// that puts the program's name in front. The help text is joined in the same way from shared and
// own options.
CommandLine Failed(std::string error) {
  CommandLine line;
  line.action = CommandLine::Fail;
  line.error = "kestrel: " + std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  // kestrel's own: the printer; the rest of the line is the card programs' front.
  const auto own = [&line](std::string_view arg) -> std::string {
    // An empty return means the argument was taken, any other text is the error.
    // `--printer=lp:office` keeps `lp:office`, what follows the ten characters of the prefix.
    if (arg.starts_with("--printer=")) {
      line.run.printerDestination = std::string(arg.substr(10));
      if (line.run.printerDestination.empty()) return "--printer needs a value: --printer=DEST";
      // Not a file called "lp:": the spooler without its queue's name.
      if (line.run.printerDestination == "lp:") return "--printer=lp: needs a queue: --printer=lp:QUEUE";
      return {};
    }
    // Plain `--mono` is taken by the shared parser; without this check `--mono=yes` would be
    // reported as an unknown option.
    if (arg.starts_with("--mono=")) return "--mono takes no value";
    if (arg == "--printer") return "--printer needs a value: --printer=DEST";
    return "unknown option '" + std::string(arg) + "'";
  };
  const cli::CardProgramLine front = cli::ParseCardProgramLine(args, true, own);
  switch (front.action) {
    case cli::CardProgramLine::Action::Help: line.action = CommandLine::Help; return line;
    case cli::CardProgramLine::Action::Version: line.action = CommandLine::Version; return line;
    // Failed starts a fresh CommandLine, so a printer destination already stored is dropped.
    case cli::CardProgramLine::Action::Fail: return Failed(front.error);
    case cli::CardProgramLine::Action::Run: break;
  }
  line.card = front.card;
  line.run.mono = front.mono;
  return line;
}

std::string HelpText() {
  std::string text =
      "Usage: kestrel [OPTION]...\n"
      "The Q19 EPROM programmer. Run it in a folder that holds KESTREL.CFG; the menus do\n"
      "the rest.\n"
      "\n"
      "Options:\n";
  for (const std::string& line : cardsim::CardOptionHelp()) text += line + "\n";
  text +=
      "  --mono                 monochrome attributes, whatever the terminal shows\n"
      "  --printer=DEST         where the buffer listing goes: lp (default) or lp:QUEUE for\n"
      "                         the print spooler, or a device or file to append to\n"
      "  --help                 show this help and end\n"
      "  --version              show the version and end\n";
  return text;
}

std::string VersionText() { return "kestrel " + std::string(kKestrelVersion) + "\n"; }

}  // namespace q19::kestrel
