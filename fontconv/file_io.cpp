// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "fileio/write_all.h"

namespace q19::fontconv {

namespace {

// Reads font files through a look-ahead buffer and writes them straight to a descriptor or into a
// string. HasAtLeast fills the buffer until the asked bytes are there unread; the read and skip
// functions call it first and move next_ only when it succeeds, so a request that fails consumes
// nothing. Each object owns its descriptor, with -1 for none, and a move leaves -1 behind so that
// just one object closes it.
constexpr std::size_t kChunk = 65536;

int OpenForReading(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::optional<InFile> InFile::Open(const std::string& path) {
  const int fd = OpenForReading(path);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Opening a directory with O_RDONLY succeeds, so the type is checked here instead of showing up
  // as a failed first read.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  InFile file;
  file.fd_ = fd;
  return file;
}

InFile InFile::FromBytes(std::string_view bytes) {
  InFile file;
  file.buffer_.assign(bytes.begin(), bytes.end());
  // With end_ set from the start, HasAtLeast does not enter its loop and so does not read from
  // descriptor -1.
  file.end_ = true;
  return file;
}

InFile::InFile(InFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      next_(other.next_),
      mark_(other.mark_),
      marked_(other.marked_),
      end_(other.end_),
      error_(other.error_) {}

InFile& InFile::operator=(InFile&& other) noexcept {
  // Without this test a self-move would close the very descriptor it is about to take over.
  if (this != &other) {
    CloseFd(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    next_ = other.next_;
    mark_ = other.mark_;
    marked_ = other.marked_;
    end_ = other.end_;
    error_ = other.error_;
  }
  return *this;
}

InFile::~InFile() { CloseFd(fd_); }

bool InFile::HasAtLeast(std::size_t count) {
  while (Buffered() < count && !end_) {
    // The bytes already read go, except those a mark keeps.
    const std::size_t done = marked_ ? mark_ : next_;
    // With no mark and next_ at 50, 50 bytes go and next_ becomes 0. With a mark at 10, just 10
    // go: next_ becomes 40 and mark_ 0, so the marked bytes stay for Rewind.
    if (done > 0) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done));
      next_ -= done;
      if (marked_) mark_ = 0;
    }
    const std::size_t old = buffer_.size();
    // The loop condition keeps Buffered() below count, so the subtraction cannot wrap. A shortfall
    // above kChunk is asked for in one read, though a pipe may deliver it in several.
    buffer_.resize(old + std::max(kChunk, count - Buffered()));
    ssize_t got;
    do got = ::read(fd_, buffer_.data() + old, buffer_.size() - old);
    while (got < 0 && errno == EINTR);
    // Cuts off the room that the read left unfilled, since Buffered() takes buffer_.size() as the
    // end of real data.
    buffer_.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) {
      end_ = true;
      error_ = got < 0;
    }
  }
  return Buffered() >= count;
}

IoStatus ReadByteOrFail(InFile& file, std::uint8_t& byte) {
  if (!file.HasAtLeast(1)) return IoStatus::FileAbort;
  byte = file.buffer_[file.next_++];
  return IoStatus::Ok;
}

IoStatus ReadBytesOrFail(InFile& file, std::uint8_t* bytes, std::size_t count) {
  if (!file.HasAtLeast(count)) return IoStatus::FileAbort;
  std::copy_n(file.buffer_.begin() + static_cast<std::ptrdiff_t>(file.next_), count, bytes);
  file.next_ += count;
  return IoStatus::Ok;
}

IoStatus SkipBytesOrFail(InFile& file, std::size_t count) {
  if (!file.HasAtLeast(count)) return IoStatus::FileAbort;
  file.next_ += count;
  return IoStatus::Ok;
}

std::optional<OutFile> OutFile::Create(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  OutFile file;
  file.fd_ = fd;
  return file;
}

OutFile OutFile::InMemory(std::optional<std::size_t> limit) {
  OutFile file;
  file.limit_ = limit;
  return file;
}

OutFile::OutFile(OutFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      memory_(std::move(other.memory_)),
      limit_(other.limit_) {}

OutFile& OutFile::operator=(OutFile&& other) noexcept {
  if (this != &other) {
    CloseFd(fd_);
    fd_ = std::exchange(other.fd_, -1);
    memory_ = std::move(other.memory_);
    limit_ = other.limit_;
  }
  return *this;
}

OutFile::~OutFile() { CloseFd(fd_); }

IoStatus OutFile::Close() {
  if (fd_ < 0) return IoStatus::Ok;
  const int result = ::close(std::exchange(fd_, -1));
  // The descriptor was given up before the close, so the destructor does not close it again. EINTR
  // counts as success because Linux has released the descriptor by then.
  return result == 0 || errno == EINTR ? IoStatus::Ok : IoStatus::FileAbort;
}

IoStatus WriteBytesOrFail(OutFile& file, const void* bytes, std::size_t count) {
  const auto* data = static_cast<const char*>(bytes);
  if (file.fd_ < 0) {
    // With a limit of 4 and 3 bytes held, a write of 2 appends one byte and fails, as a device
    // does that fills up midway.
    if (file.limit_ && file.memory_.size() + count > *file.limit_) {
      file.memory_.append(data, *file.limit_ - file.memory_.size());
      return IoStatus::FileAbort;
    }
    file.memory_.append(data, count);
    return IoStatus::Ok;
  }
  return fileio::WriteAll(file.fd_, std::string_view(data, count)) == 0 ? IoStatus::Ok : IoStatus::FileAbort;
}

// As for a source: a folder is no file to open, so there is nothing to ask about.
bool FileExists(const std::string& path) { return InFile::Open(path).has_value(); }

}  // namespace q19::fontconv
