// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel: the command line, the card, the terminal, and the program between them.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/card_session.h"
#include "kestrel/app/command_line.h"
#include "kestrel/app/kestrel_app.h"
#include "kestrel/kit/context.h"
#include "portio/process_signals.h"
#include "textui/terminal_console.h"

namespace {

using namespace q19;

struct Outcome {
  int status = 0;
  std::string message;      // for standard output, once the terminal is back
  std::string errorLine;    // for standard error: no terminal, or a printer failure
};

// The trace of the run, written out at every wait; once it cannot be written (its FIFO's
// reader left, the disk is full) the program ends in order, the card idled, and the line
// naming it comes with the end.
struct TraceWatch {
  cardsim::CardSession* card = nullptr;
  kestrel::KestrelContext* ctx = nullptr;  // set once the program's context exists

  void Wait() const {
    card->FlushTrace();
    if (ctx != nullptr && !card->TraceError().empty()) kestrel::EndProgram(*ctx, 1);
  }
};

// The menus take mouse clicks; under --fast the window effects and waits take no real
// time either; the trace file is written out at every key wait.
textui::TerminalOptions TerminalFor(const kestrel::CommandLine& line, TraceWatch* trace, portio::Clock* cardClock) {
  textui::TerminalOptions options;
  options.mono = line.run.mono;
  options.mouse = true;
  options.delayClock = line.card.fast ? cardClock : nullptr;
  if (trace != nullptr) options.onWait = [trace] { trace->Wait(); };
  return options;
}

// The terminal lives only inside: it is given back before anything is printed.
Outcome RunOnTerminal(const kestrel::CommandLine& line, cardsim::CardSession& card, portio::Clock& cardClock) {
  std::string error;
  TraceWatch trace{&card};
  auto console = textui::TerminalConsole::Create(TerminalFor(line, &trace, &cardClock), error);
  if (!console) return {1, {}, "kestrel: " + error};
  kestrel::KestrelContext ctx(*console, card.Bus(), line.run, &cardClock);
  trace.ctx = &ctx;
  // The card's own delays (the pulses of a write) look at the trace too.
  std::function<void()> cardDelayHook;
  cardDelayHook = cardClock.SetDelayHook([&trace, &cardDelayHook] {
    if (cardDelayHook) cardDelayHook();
    trace.Wait();
  });
  // Ctrl-Z idles the card and, on the continue, powers it up again as it was.
  console->SetSuspendHandler([&ctx](const std::function<void()>& stop) { ctx.card.Suspend(stop); });
  console->ServeSuspensionsIn(cardClock);
  Outcome outcome;
  outcome.status = kestrel::RunKestrel(ctx, kestrel::SettingsFileName);
  trace.ctx = nullptr;
  cardClock.SetDelayHook(std::move(cardDelayHook));
  outcome.message = ctx.end.message;
  outcome.errorLine = ctx.printer.FailureLine();
  return outcome;
}

int Run(const std::vector<std::string_view>& args) {
  const kestrel::CommandLine line = kestrel::ParseCommandLine(args);
  switch (line.action) {
    case kestrel::CommandLine::Help: std::fputs(kestrel::HelpText().c_str(), stdout); return 0;
    case kestrel::CommandLine::Version: std::fputs(kestrel::VersionText().c_str(), stdout); return 0;
    case kestrel::CommandLine::Fail:
      std::fprintf(stderr, "%s\n%s\n", line.error.c_str(), std::string(kestrel::HelpHint).c_str());
      return 1;
    case kestrel::CommandLine::Run: break;
  }
  // No terminal, no run: asked before the card is opened, so no chip image is made.
  if (const std::string error = textui::TerminalConsole::Unavailable(TerminalFor(line, nullptr, nullptr));
      !error.empty()) {
    std::fprintf(stderr, "kestrel: %s\n", error.c_str());
    return 1;
  }
  // From before the card opens to after it is idle and its trace closed, no signal ends
  // the process by its default action.
  portio::ProcessSignals signals;
  auto clock = cardsim::MakeRunClock(line.card);
  cardsim::CardOpen open = cardsim::OpenCard(line.card, *clock);
  if (!open.session) {
    std::fprintf(stderr, "kestrel: %s\n", open.error.c_str());
    return 1;
  }
  Outcome outcome = RunOnTerminal(line, *open.session, *clock);
  if (!outcome.message.empty()) std::printf("%s\n", outcome.message.c_str());
  std::fflush(stdout);
  if (!outcome.errorLine.empty()) std::fprintf(stderr, "%s\n", outcome.errorLine.c_str());
  if (const std::string error = open.session->Close(); !error.empty()) {
    std::fprintf(stderr, "kestrel: %s\n", error.c_str());
    if (outcome.status == 0) outcome.status = 1;
  }
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Every signal only noted, from the start to the exit.
  q19::portio::ProcessSignals signals;
  int status = 1;
  try {
    status = Run(args);
  } catch (const std::exception& e) {
    // The card and the terminal were put right while the exception left them.
    std::fprintf(stderr, "kestrel: %s\n", e.what());
  }
  q19::portio::ProcessSignals::HoldUntilExit();
  return status;
}
