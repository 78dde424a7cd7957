// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines from fuzz input: the bytes split at every NUL into arguments, as argv would
// hold them (empty arguments included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace q19::fuzz {

inline std::vector<std::string_view> SplitArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> args;
  if (size == 0) return args;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end == all.npos ? all.npos : end - start));
    if (end == all.npos) break;
    start = end + 1;
  }
  return args;
}

}  // namespace q19::fuzz
