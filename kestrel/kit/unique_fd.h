// SPDX-License-Identifier: GPL-3.0-or-later
// A file descriptor that closes itself on every way out of the scope that owns it.
#pragma once

#include <unistd.h>

#include <utility>

namespace q19::kestrel {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  // Gives the descriptor up without closing it (the caller closes it and hears the result).
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace q19::kestrel
