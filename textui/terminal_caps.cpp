// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_caps.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

// The one file that includes curses: its terminfo layer knows every terminal's colours.
#include <curses.h>
#include <term.h>

namespace q19::textui {

int TerminalColours(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return 0;
  const int colours = tigetnum("colors");
  del_curterm(cur_term);
  cur_term = nullptr;
  return colours > 0 ? colours : 0;
}

bool Utf8Locale() {
  const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
  freelocale(loc);
  return utf8;
}

}  // namespace q19::textui
