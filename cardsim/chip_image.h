// The file that keeps a chip's contents from one run to the next: its bytes, no header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cardsim/chip_kind.h"

namespace q19::cardsim {

struct ImageLoad {
  std::vector<std::uint8_t> bytes;  // imageSize(kind) bytes when error is empty
  std::string error;                // one line naming the file and what is wrong
};

// Reads the image; a missing file is created erased (all 0xFF, the chip's memory size). A
// file of another size is refused and left as it is (an 8751's file holds its 4 KiB, and
// one byte more, the lock cell, once it is locked).
ImageLoad loadChipImage(const std::string& path, ChipKind kind);
// Writes the image back; returns "" or an error line.
std::string saveChipImage(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace q19::cardsim
