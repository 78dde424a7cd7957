// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the converter's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>
#include <string_view>

#include "charset/cp866.h"
#include "fontconv/test_files.h"

namespace q19::fontconv::testing {

// The converter's texts are written in UTF-8 here and compared as the CP866 it prints.
inline std::string Cp(std::string_view utf8) { return charset::Utf8ToCp866(utf8); }

// The built programs and the real font the program tests run, from the build.
namespace programs {
inline const std::string kVga = GX_VGA16_PATH;
inline const std::string kEga = GX_EGA_PATH;
inline const std::string kCga = GX_CGA_PATH;
inline const std::string kRealFont = std::string(FONTCONV_TESTDATA) + "/cp866-8x16.fnt";
}  // namespace programs

inline std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}


// The console list of the given codes as the progress list prints it, from a fresh start.
template <typename Codes>
std::string CodeList(const Codes& codes) {
  std::string out;
  int column = 80;
  for (int code : codes) {
    if (column >= 80) {
      out += '\n';
      column = 1;
    }
    if (column > 1) {
      out += ' ';
      ++column;
    }
    std::string digits = std::to_string(code);
    out += std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
    column += 3;
  }
  return out;
}

inline std::string CodeRange(int first, int last) {
  std::string out;
  std::vector<int> codes;
  for (int c = first; c <= last; ++c) codes.push_back(c);
  return CodeList(codes);
}

}  // namespace q19::fontconv::testing
