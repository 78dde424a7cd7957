// SPDX-License-Identifier: GPL-3.0-or-later
// An output that appears only when it is whole, as fileio writes one (on the disk before it
// takes its name); "-" is standard output. A device or a FIFO is written as it stands; a
// file the user may not write, or a link to nothing, is refused; a link keeps pointing
// where it did.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fileio/whole_file.h"

namespace q19::q19prog {

class OutputFile {
 public:
  // Empty (see isOpen) with `error` set when the name cannot be written: a folder, a
  // missing folder, no permission.
  static OutputFile Open(const std::string& path, int stdoutFd, std::string& error);

  // An output not committed leaves nothing behind.

  bool IsOpen() const { return file_.IsOpen() || stdoutFd_ >= 0; }
  bool Write(std::span<const std::uint8_t> bytes, std::string& error);
  // Flushes, closes and puts the file under its name.
  bool Commit(std::string& error);

 private:
  fileio::WholeFile file_;
  int stdoutFd_ = -1;  // for "-"
  std::string path_;   // the name asked for
};

}  // namespace q19::q19prog
