// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by q19font's tests: small fonts, and the built program run as a user runs it.
#pragma once

#include <string>
#include <vector>

#include "fontconv/test_files.h"

namespace q19::font::testing {

using fontconv::testing::ReadFile;
using fontconv::testing::TempDir;
using fontconv::testing::WriteFile;
using Run = fontconv::testing::ProgramResult;

// The glyph bytes of a font of 256 cells, each cell different from the others.
inline std::string Cells(int height, int rowBytes = 1) {
  std::string out;
  for (int code = 0; code < 256; ++code)
    for (int i = 0; i < height * rowBytes; ++i) out.push_back(static_cast<char>(code * 7 + i * 13 + 1));
  return out;
}

inline std::string Psf1(int height, const std::string& cells) {
  return std::string("\x36\x04\x00", 3) + static_cast<char>(height) + cells;
}

// Runs q19font with `args` in `folder`, standard input from `input`, in the locale `locale`.
inline Run RunQ19font(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      const std::string& input = "", const std::string& locale = "C") {
  return fontconv::testing::RunProgram(Q19FONT_PATH, args, folder, input, locale);
}

}  // namespace q19::font::testing
