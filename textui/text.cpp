// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/text.h"

namespace q19::textui {

std::string CentreInWidth(std::string_view text, int width) {
  const int length = static_cast<int>(text.size());
  // This also keeps a zero or negative width away from the unsigned cast below.
  if (length >= width) return std::string(text);
  // Width 8, length 3: 5 / 2 puts 2 blanks left.
  const int left = (width - length) / 2;
  std::string out(static_cast<std::size_t>(width), ' ');
  out.replace(static_cast<std::size_t>(left), text.size(), text);
  return out;
}

}  // namespace q19::textui
