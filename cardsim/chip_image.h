// SPDX-License-Identifier: GPL-3.0-or-later
// The file that keeps a chip's contents from one run to the next: its bytes, no header.
// It stays mapped into memory, shared with the file, for the whole run, and every cell the
// chip programs is stored into the mapping at once: the file holds what the chip holds
// whatever becomes of the program (a kill included), as a real chip keeps what was burnt
// into it, and a programmed cell costs a store, not a system call.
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

  // Maps the file's first `size` bytes, its size at the open, shared. Where the system
  // maps no such file, the cells are written one by one instead.
  void MapCells(std::size_t size);
  // Writes one cell at its offset (the 8751's lock cell, past the end of an unlocked
  // chip's file, lengthens it by its byte).
  // The first failure is kept for `Close`.
  void WriteCell(std::uint32_t cell, std::uint8_t value);
  // "" or the error line of the first failed write or of the close.
  std::string Close();

 private:
  int fd_;
  std::string path_;
  std::uint8_t* cells_ = nullptr;  // the file's bytes, mapped shared; null: not mapped
  std::size_t mapped_ = 0;         // bytes mapped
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
// it is locked), one the disk has no room to keep.
ImageOpen OpenChipImage(const std::string& path, ChipKind kind);

}  // namespace q19::cardsim
