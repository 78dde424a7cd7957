// SPDX-License-Identifier: GPL-3.0-or-later
// textui_demo [--mono]: the text-mode kit in the terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "textui/demo/demo.h"
#include "textui/terminal_console.h"

// Turns the command line into console options, opens the terminal and hands it to the demo, whose
// status becomes the exit status. Arguments are settled before the terminal is opened, so help (0)
// and usage errors (2) print as ordinary output.
int main(int argc, char** argv) {
  q19::textui::TerminalOptions options;
  options.mouse = true;  // the demo's menus take clicks
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mono") == 0) {
      options.mono = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("usage: textui_demo [--mono]\n  --mono  show a monochrome display");
      return 0;
    } else {
      std::fprintf(stderr, "textui_demo: unknown option %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  std::string error;
  auto console = q19::textui::TerminalConsole::Create(options, error);
  // A null console means creation failed, with the reason in `error`.
  if (!console) {
    std::fprintf(stderr, "textui_demo: %s\n", error.c_str());
    return 1;
  }
  return q19::textui::demo::RunDemo(*console);
}
