// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace q19::datafile {

IoResult IoResult::FromErrno(int error) {
  const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
  return {full ? DiskFull : Failed, error};
}

DataFile DataFile::OpenForReading(const std::string& name, int& error) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return {};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
    ::close(fd);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return {};
  }
  return {fd, static_cast<std::int64_t>(st.st_size)};
}

DataFile DataFile::Create(const std::string& name, int& error) {
  struct stat old {};
  if (::stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::access(name.c_str(), W_OK) != 0) {
      error = errno;
      return {};
    }
    // A link keeps naming the file it named: the replacement goes beside that file.
    char* real = ::realpath(name.c_str(), nullptr);
    std::string target = real != nullptr ? real : name;
    std::free(real);
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd >= 0 && ::fchmod(fd, old.st_mode & 07777) == 0) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not the user's to give: the new file is the user's, as a file written anew is.
      }
      DataFile file(fd, 0);
      file.replacement_ = std::move(temp);
      file.replaced_ = std::move(target);
      return file;
    }
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    // The folder takes no new file: written in place, as a device is.
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return {};
  }
  return {fd, 0};
}

DataFile::DataFile(DataFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      replacement_(std::exchange(other.replacement_, {})),
      replaced_(std::move(other.replaced_)),
      stop_(std::move(other.stop_)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    DropReplacement();
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    replacement_ = std::exchange(other.replacement_, {});
    replaced_ = std::move(other.replaced_);
    stop_ = std::move(other.stop_);
  }
  return *this;
}

DataFile::~DataFile() {
  DropReplacement();
  if (fd_ >= 0) ::close(fd_);
}

void DataFile::DropReplacement() {
  if (!replacement_.empty()) ::unlink(replacement_.c_str());
  replacement_.clear();
}

IoResult DataFile::Read(std::span<char> out, std::size_t& got) {
  got = 0;
  for (;;) {
    if (stop_ && stop_()) return {IoResult::Stopped, EINTR};
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return IoResult::FromErrno(errno);
  }
}

IoResult DataFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n == 0) break;  // the end of the file
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResult::FromErrno(errno);
    }
    got += static_cast<std::size_t>(n);
  }
  return {};
}

IoResult DataFile::Write(std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    if (stop_ && stop_()) return {IoResult::Stopped, EINTR};
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n == 0) return {IoResult::DiskFull, ENOSPC};
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResult::FromErrno(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

IoResult DataFile::Close() {
  if (fd_ < 0) return {};
  const int rc = ::close(std::exchange(fd_, -1));
  // close() may report EINTR after the descriptor is gone: nothing is left to retry.
  if (rc != 0 && errno != EINTR) {
    const int error = errno;
    DropReplacement();
    return IoResult::FromErrno(error);
  }
  if (replacement_.empty()) return {};
  if (::rename(replacement_.c_str(), replaced_.c_str()) != 0) {
    const int error = errno;
    DropReplacement();
    return IoResult::FromErrno(error);
  }
  replacement_.clear();
  return {};
}

bool FileTextSink::Write(std::string_view text) {
  if (!result_) return false;
  pending_.append(text);
  return pending_.size() < kChunk || Flush();
}

bool FileTextSink::Flush() {
  if (!result_) return false;
  std::size_t written = 0;
  result_ = file_.Write({reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size()}, written);
  pending_.clear();
  return static_cast<bool>(result_);
}

}  // namespace q19::datafile
