// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/command_line.h"

namespace q19::kestrel {
namespace {

CommandLine failed(std::string error) {
  CommandLine line;
  line.action = CommandLine::Fail;
  line.error = "kestrel: " + std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Help;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandLine::Version;
      return line;
    }
    if (arg == "--mono") {
      line.run.mono = true;
      continue;
    }
    if (arg.starts_with("--printer=")) {
      line.run.printerDestination = std::string(arg.substr(10));
      if (line.run.printerDestination.empty()) return failed("--printer needs a value: --printer=DEST");
      // Not a file called "lp:": the spooler without its queue's name.
      if (line.run.printerDestination == "lp:") return failed("--printer=lp: needs a queue: --printer=lp:QUEUE");
      continue;
    }
    const cardsim::OptionParse parsed = cardsim::ParseCardOption(arg, line.card);
    if (parsed.result == cardsim::OptionResult::Error) return failed(parsed.error);
    if (parsed.result == cardsim::OptionResult::NotMine) {
      if (arg.starts_with("--mono=")) return failed("--mono takes no value");
      if (arg == "--printer") return failed("--printer needs a value: --printer=DEST");
      return failed("unknown option '" + std::string(arg) + "'");
    }
  }
  if (std::string error = cardsim::CheckCardOptions(line.card); !error.empty()) return failed(error);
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

std::string VersionText() { return "kestrel 2.08\n"; }

}  // namespace q19::kestrel
