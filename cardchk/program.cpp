// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/program.h"

#include <cstdio>

#include "cardchk/cardchk_sequence.h"
#include "cli/card_line.h"
#include "cardsim/card_session.h"
#include "portio/process_signals.h"
#include "textui/terminal_console.h"

namespace q19::cardchk {

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  const auto own = [](std::string_view arg) { return "unknown argument " + std::string(arg); };
  const cli::CardProgramLine front = cli::ParseCardProgramLine(args, false, own);
  CommandLine line;
  line.card = front.card;
  line.mono = front.mono;
  line.error = front.error;
  switch (front.action) {
    case cli::CardProgramLine::Action::Help: line.action = CommandLine::Help; break;
    case cli::CardProgramLine::Action::Fail: line.action = CommandLine::Fail; break;
    case cli::CardProgramLine::Action::Run:
    case cli::CardProgramLine::Action::Version: break;
  }
  return line;
}

std::string HelpText(std::string_view program) {
  std::string text = "usage: " + std::string(program) + " [OPTION]...\n";
  text += "The Q19 card's self-test: the 8255's registers and the chip supply, then a guided\n"
          "check of the socket's voltages with a voltmeter. Run it with no chip in the socket.\n"
          "Keys: Enter (or any key) goes on to the next step, Esc ends the check.\n\n";
  for (const std::string& line : cardsim::CardOptionHelp()) text += line + "\n";
  text += "  --mono                 taken as kestrel takes it; the self-test shows the same\n"
          "                         attributes on every display\n";
  text += "  --help                 this text\n";
  return text;
}

namespace {

// Without the mouse: nothing here takes clicks, so the terminal's own selection works.
textui::TerminalOptions TerminalFor(const CommandLine& line, cardsim::CardSession* session) {
  textui::TerminalOptions options;
  options.mono = line.mono;
  if (session != nullptr) options.onWait = [session] { session->FlushTrace(); };
  return options;
}

// The terminal lives only inside: it is given back before anything more is printed, and
// the card is reset before the terminal goes.
int RunOnTerminal(const CommandLine& line, cardsim::CardSession& session, portio::Clock& runClock,
                  std::string_view program, const Texts& texts) {
  std::string error;
  auto console = textui::TerminalConsole::Create(TerminalFor(line, &session), error);
  if (!console) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), error.c_str());
    return 1;
  }
  TestCard card(session.Bus());
  CardResetGuard reset(card);
  // Real waits go through the console's clock, which shows the screen while it waits.
  portio::Clock& delays = line.card.fast ? runClock : console->Clock();
  // Ctrl-Z resets the card; on the continue the step it was at is set up again.
  console->SetSuspendHandler([&card](const std::function<void()>& stop) { card.Suspend(stop); });
  console->ServeSuspensionsIn(delays);
  CardchkContext context{card, *console, texts, delays};
  RunCardchk(context);
  return 0;
}

}  // namespace

int RunProgram(std::span<const std::string_view> args, std::string_view program, const Texts& texts) {
  const std::string name(program);
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Help: std::fputs(HelpText(program).c_str(), stdout); return 0;
    case CommandLine::Fail:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), line.error.c_str(), name.c_str());
      return 1;
    case CommandLine::Run: break;
  }
  // No terminal, no run: asked before the card is opened, so no chip image is made.
  if (const std::string error = textui::TerminalConsole::Unavailable(TerminalFor(line, nullptr)); !error.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  // From before the card opens to after it is reset and its trace closed, no signal ends
  // the process by its default action.
  portio::ProcessSignals signals;
  auto clock = cardsim::MakeRunClock(line.card);
  cardsim::CardOpen open = cardsim::OpenCard(line.card, *clock);
  if (!open.session) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), open.error.c_str());
    return 1;
  }
  int status = RunOnTerminal(line, *open.session, *clock, program, texts);
  if (const std::string error = open.session->Close(); !error.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace q19::cardchk
