// SPDX-License-Identifier: GPL-3.0-or-later
// The file that keeps a chip's contents from one run to the next: its bytes, no header.
// It stays open for the whole run and every cell the chip programs is written into it at
// once, so the file holds what the chip holds whatever becomes of the program (a kill
// included), as a real chip keeps what was burnt into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cardsim/chip_kind.h"

namespace q19::cardsim {

class ChipImageFile {
 public:
  // Pre: `fd` is open for reading and writing on the image `path`; the file owns it.
  ChipImageFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~ChipImageFile();
  ChipImageFile(const ChipImageFile&) = delete;
  ChipImageFile& operator=(const ChipImageFile&) = delete;

  // Writes one cell at its offset (the 8751's lock cell lengthens the file by its byte).
  // The first failure is kept for `Close`.
  void WriteCell(std::uint32_t cell, std::uint8_t value);
  // "" or the error line of the first failed write or of the close.
  std::string Close();

 private:
  int fd_;
  std::string path_;
  std::string error_;
};

struct ImageOpen {
  std::vector<std::uint8_t> bytes;     // ImageSize(kind) bytes when error is empty
  std::unique_ptr<ChipImageFile> file;  // set when error is empty
  std::string error;                    // one line naming the file and what is wrong
  bool created = false;                 // the file was missing and is new, erased
};

// Opens the image for the run. A missing file is created erased (all 0xFF, the chip's
// memory size). Refused, each with one line and the file left as it is: an image the
// user may not write, one that is not a regular file, a link to a missing file, a file
// of another size (an 8751's file holds its 4 KiB, and one byte more, the lock cell, once
// it is locked).
ImageOpen OpenChipImage(const std::string& path, ChipKind kind);

}  // namespace q19::cardsim
