// SPDX-License-Identifier: GPL-3.0-or-later
// Names that fonts and users write in either case (charset registries, code pages,
// subcommands), compared in one: only A-Z are folded, so a byte above 0x7F stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace q19::font {

inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace q19::font
