// SPDX-License-Identifier: GPL-3.0-or-later
// The image file of each chip a run puts in the socket: the first %d or %0Nd of the
// --socket IMAGE is the chip's number, so chip-%03d.bin names chip-001.bin, chip-002.bin,
// ...; an IMAGE without one names the same file for every chip.
#pragma once

#include <string>
#include <string_view>

namespace q19::cardsim {

// Whether `pattern` holds a chip number field.
bool NumbersChips(std::string_view pattern);
// The file of chip `number` (counted from 1). Every other % is taken as it stands.
std::string ChipImageName(std::string_view pattern, unsigned number);

// Two names of one file: the same name, or, where both exist, the same file on the same
// device (a link, "./x" and "x").
bool SameFile(const std::string& a, const std::string& b);

}  // namespace q19::cardsim
