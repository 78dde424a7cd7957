// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal can show, from its terminfo entry and the locale.
#pragma once

namespace q19::textui {

// The number of colours of the terminal on `fd` (from TERM's terminfo entry); 0 when
// unknown or none.
int TerminalColours(int fd);
// True when the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
bool Utf8Locale();

}  // namespace q19::textui
