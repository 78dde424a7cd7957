// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/chip_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace q19::cardsim {
namespace {

std::string Describe(const std::string& path, const std::string& what) {
  return "chip image " + path + ": " + what;
}

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `bytes.size()` bytes from the start; false with errno set on failure.
bool ReadAll(int fd, std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // shorter than it was a moment ago
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A file with holes gets its blocks now: a store into a hole of the mapping that finds the
// disk full would kill the program with the card powered. "" or the error.
std::string Reserve(int fd, const struct stat& info) {
  if (static_cast<std::uintmax_t>(info.st_blocks) * 512 >= static_cast<std::uintmax_t>(info.st_size)) return {};
  const int error = ::posix_fallocate(fd, 0, info.st_size);
  return error == ENOSPC || error == EDQUOT ? std::strerror(error) : "";
}

// A new image, erased; the file's mode follows the user's umask.
ImageOpen CreateErased(const std::string& path, ChipKind kind) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {{}, nullptr, Describe(path, std::strerror(errno))};
  const std::uint32_t size = KindInfo(kind).size;
  if (!WriteAll(fd, std::vector<std::uint8_t>(size, 0xFF))) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return {{}, nullptr, Describe(path, std::strerror(error))};
  }
  auto file = std::make_unique<ChipImageFile>(fd, path);
  file->MapCells(size);
  return {std::vector<std::uint8_t>(ImageSize(kind), 0xFF), std::move(file), {}, true};
}

// What the name stands for, when it is no image to open: "" when it is a regular file or
// nothing at all.
std::string Refusal(const std::string& path, bool& missing) {
  struct stat info {};
  missing = false;
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? "" : Describe(path, "not a regular file");
  if (errno != ENOENT) return Describe(path, std::strerror(errno));
  if (::lstat(path.c_str(), &info) == 0) return Describe(path, "a link to a missing file");
  missing = true;
  return {};
}

}  // namespace

ChipImageFile::~ChipImageFile() { Close(); }

void ChipImageFile::MapCells(std::size_t size) {
  void* cells = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (cells == MAP_FAILED) return;
  cells_ = static_cast<std::uint8_t*>(cells);
  mapped_ = size;
}

void ChipImageFile::WriteCell(std::uint32_t cell, std::uint8_t value) {
  if (fd_ < 0) return;
  if (cells_ != nullptr && cell < mapped_) {
    cells_[cell] = value;
    return;
  }
  for (;;) {
    const ssize_t n = ::pwrite(fd_, &value, 1, static_cast<off_t>(cell));
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (error_.empty()) error_ = Describe(path_, std::string("write failed: ") + std::strerror(n < 0 ? errno : EIO));
    return;
  }
}

std::string ChipImageFile::Close() {
  // The mapping's stores are the file's already: unmapping loses none of them.
  if (cells_ != nullptr) ::munmap(cells_, mapped_);
  cells_ = nullptr;
  if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty())
    error_ = Describe(path_, std::string("write failed: ") + std::strerror(errno));
  fd_ = -1;
  return error_;
}

ImageOpen OpenChipImage(const std::string& path, ChipKind kind) {
  bool missing = false;
  if (std::string refused = Refusal(path, missing); !refused.empty()) return {{}, nullptr, refused};
  if (missing) return CreateErased(path, kind);
  // Read and write from the start: an image the user may not write is refused here, not
  // found out at the first programmed byte.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {{}, nullptr, Describe(path, std::string("cannot be opened for writing: ") + std::strerror(errno))};
  auto file = std::make_unique<ChipImageFile>(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {{}, nullptr, Describe(path, std::strerror(errno))};
  if (!S_ISREG(info.st_mode)) return {{}, nullptr, Describe(path, "not a regular file")};
  const std::uint32_t size = ImageSize(kind);
  const auto found = static_cast<std::uintmax_t>(info.st_size);
  const bool short8751 = kind == ChipKind::k8751 && found == KindInfo(kind).size;
  if (found != size && !short8751) {
    return {{}, nullptr, Describe(path, std::to_string(found) + " bytes, but a " + std::string(KindInfo(kind).name) +
                                            " holds " + std::to_string(size))};
  }
  std::vector<std::uint8_t> bytes(found);
  if (!ReadAll(fd, bytes)) return {{}, nullptr, Describe(path, std::strerror(errno))};
  if (std::string error = Reserve(fd, info); !error.empty()) return {{}, nullptr, Describe(path, error)};
  file->MapCells(found);
  bytes.resize(size, 0xFF);  // an unlocked 8751's lock cell
  return {std::move(bytes), std::move(file), {}};
}

}  // namespace q19::cardsim
