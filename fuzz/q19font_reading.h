// SPDX-License-Identifier: GPL-3.0-or-later
// How the q19font fuzz targets read a source: as q19font does by default, the characters of a
// source of codes only from code page 866.
#pragma once

#include "q19font/codepage.h"
#include "q19font/source.h"

namespace q19::font {

inline ReadOptions ReadingOptions() {
  static const CodePage cp866 = *CodePage::Open("cp866");
  ReadOptions options;
  options.codePage = &cp866;
  return options;
}

}  // namespace q19::font
