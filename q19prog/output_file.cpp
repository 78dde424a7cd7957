// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace q19::q19prog {
namespace {

std::string Describe(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The folder of `path` and a temporary name in it that starts with a dot.
std::string TemporaryPattern(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".q19prog-XXXXXX";
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

OutputFile OutputFile::Open(const std::string& path, int stdoutFd, std::string& error) {
  OutputFile out;
  out.path_ = path;
  if (path == "-") {
    out.fd_ = stdoutFd;
    return out;
  }
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    error = Describe(path, EISDIR);
    return {};
  }
  // A file the user may not write (a read-only image kept as it is) is not replaced
  // through the rename that the folder would allow.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    error = Describe(path, errno);
    return {};
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a FIFO: written as it stands.
    out.fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out.fd_ < 0) error = Describe(path, errno);
    out.ownsFd_ = out.fd_ >= 0;
    return out;
  }
  // A link is kept: its target is what gets replaced.
  out.target_ = path;
  if (struct stat link {}; exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = ::realpath(path.c_str(), nullptr); target != nullptr) {
      out.target_ = target;
      std::free(target);
    }
  }
  std::string temporary = TemporaryPattern(out.target_);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Describe(path, errno);
    return {};
  }
  // The mode a new file would get, or the one the file had.
  ::fchmod(fd, exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask()));
  out.fd_ = fd;
  out.ownsFd_ = true;
  out.temporary_ = std::move(temporary);
  return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      ownsFd_(std::exchange(other.ownsFd_, false)),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    ownsFd_ = std::exchange(other.ownsFd_, false);
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
  }
  return *this;
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  fd_ = -1;
  ownsFd_ = false;
  temporary_.clear();
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = Describe(path_ == "-" ? std::string("standard output") : path_, n < 0 ? errno : ENOSPC);
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  if (!ownsFd_) return true;  // standard output stays open for the program
  const bool synced = temporary_.empty() || ::fsync(fd_) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd_) == 0;
  const int closeError = errno;
  fd_ = -1;
  ownsFd_ = false;
  if (!synced || !closed) {
    error = Describe(path_, !synced ? syncError : closeError);
    Discard();
    return false;
  }
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error = Describe(path_, errno);
      Discard();
      return false;
    }
    temporary_.clear();
  }
  return true;
}

}  // namespace q19::q19prog
