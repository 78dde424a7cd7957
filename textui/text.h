// SPDX-License-Identifier: GPL-3.0-or-later
// Placing texts: centred on a window row, or centred in a given width.
#pragma once

#include <string>
#include <string_view>

namespace q19::textui {

// The screen column (from 1) where a text of `length` characters starts when centred
// between the interior edges `left` and `right` (screen columns from 1):
// c = ((L + R + 1) div 2) - (n div 2) + 1, with L and R counted from 0.
constexpr int CentredColumn(int left, int right, int length) {
  return ((left - 1) + (right - 1) + 1) / 2 - length / 2 + 1;
}

// `text` padded with blanks on both sides to `width` characters, the odd blank on the
// right; a text as wide or wider comes back unchanged.
std::string CentreInWidth(std::string_view text, int width);

}  // namespace q19::textui
