// SPDX-License-Identifier: GPL-3.0-or-later
// An output that appears only when it is whole: a regular file is written under a
// temporary name in its folder and renamed over the name at the end; a device or a FIFO
// is written as it stands (never renamed over); "-" is standard output. A file the user
// may not write is refused, and a link keeps pointing where it did.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace q19::q19prog {

class OutputFile {
 public:
  // Empty (see isOpen) with `error` set when the name cannot be written: a folder, a
  // missing folder, no permission.
  static OutputFile Open(const std::string& path, int stdoutFd, std::string& error);

  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an output not committed leaves nothing behind

  bool isOpen() const { return fd_ >= 0; }
  bool Write(std::span<const std::uint8_t> bytes, std::string& error);
  // Flushes, closes and puts the file under its name.
  bool Commit(std::string& error);

 private:
  void Discard();

  int fd_ = -1;
  bool ownsFd_ = false;    // false for standard output
  std::string path_;       // the name asked for
  std::string target_;     // what the temporary file is renamed to: the name, or its link's target
  std::string temporary_;  // "" when written in place
};

}  // namespace q19::q19prog
