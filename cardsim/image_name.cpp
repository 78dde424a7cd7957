// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/image_name.h"

#include <sys/stat.h>

#include <cstddef>

namespace q19::cardsim {
namespace {

struct NumberField {
  std::size_t at = std::string_view::npos;  // where the % stands; npos = no field
  std::size_t length = 0;                   // of the whole field, % to d
  unsigned width = 0;                       // digits at least, zero-padded
};

constexpr unsigned kWidestField = 20;  // no chip number needs more; a wider field is text

// The first %d or %0Nd (N 1 to 20) of `pattern`.
NumberField FindField(std::string_view pattern) {
  for (std::size_t at = pattern.find('%'); at != std::string_view::npos; at = pattern.find('%', at + 1)) {
    const std::string_view rest = pattern.substr(at + 1);
    if (rest.starts_with('d')) return {at, 2, 0};
    if (!rest.starts_with('0')) continue;
    std::size_t digits = 1;
    unsigned width = 0;
    while (digits < rest.size() && digits <= 2 && rest[digits] >= '0' && rest[digits] <= '9') {
      width = width * 10 + static_cast<unsigned>(rest[digits] - '0');
      ++digits;
    }
    if (digits > 1 && digits < rest.size() && rest[digits] == 'd' && width >= 1 && width <= kWidestField) {
      return {at, digits + 2, width};
    }
  }
  return {};
}

}  // namespace

bool NumbersChips(std::string_view pattern) { return FindField(pattern).at != std::string_view::npos; }

std::string ChipImageName(std::string_view pattern, unsigned number) {
  const NumberField field = FindField(pattern);
  if (field.at == std::string_view::npos) return std::string(pattern);
  std::string digits = std::to_string(number);
  if (digits.size() < field.width) digits.insert(0, field.width - digits.size(), '0');
  std::string name(pattern.substr(0, field.at));
  name += digits;
  name += pattern.substr(field.at + field.length);
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace q19::cardsim
