// SPDX-License-Identifier: GPL-3.0-or-later
// gx_vga16, gx_ega and gx_cga: one source, built with Q19_FONTCONV_BUILD naming the build.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "fontconv/build.h"
#include "fontconv/console.h"
#include "fontconv/keys.h"
#include "fontconv/program.h"

#ifndef Q19_FONTCONV_BUILD
#error "Q19_FONTCONV_BUILD must name the build: kVga16, kEga or kCga"
#endif

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  using namespace q19::fontconv;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Console console(LocaleEncoding(), stdout);
  const auto keys = StandardInputKeys();
  const int status = RunConverter(Q19_FONTCONV_BUILD, args, console, *keys);
  // The usage box ends without a line break; on a terminal the shell's prompt would follow
  // its last line. Output to a file or a pipe stays exactly as written.
  if (::isatty(STDOUT_FILENO)) console.EndLine();
  console.Flush();
  return status;
}
