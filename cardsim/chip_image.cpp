/*
 * Reads a chip's contents from a raw byte file and writes them back. Loading checks existence,
 * type and size before reading and returns bytes and error together, so a caller looks at the
 * error first. Saving fills a temporary file and renames it into place. Both paths send their
 * bytes through writeAll and report failure as one line from describe.
 */
#include "cardsim/chip_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q19::cardsim {
namespace {

std::string describe(const std::string& path, const std::string& what) {
  return "chip image " + path + ": " + what;
}

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  // write() may take only part of the bytes, so the loop resumes at `done`; an empty vector
  // succeeds without a call.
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

// A new image, erased; the file's mode follows the user's umask.
std::string createErased(const std::string& path, std::uint32_t size) {
  // O_EXCL makes this fail if the file has appeared since loadChipImage looked, instead of
  // overwriting it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return describe(path, std::strerror(errno));
  bool ok = writeAll(fd, std::vector<std::uint8_t>(size, 0xFF));
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok) return {};
  ::unlink(path.c_str());
  return describe(path, std::strerror(error ? error : EIO));
}

}  // namespace

ImageLoad loadChipImage(const std::string& path, ChipKind kind) {
  ImageLoad result;
  const std::uint32_t size = imageSize(kind);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    result.bytes.assign(size, 0xFF);
    // For an 8751 the file gets 4096 bytes while the result holds 4097, the last being the erased
    // lock cell.
    result.error = createErased(path, chipKindInfo(kind).size);
    return result;
  }
  // Tested after not_found, because status() may set ec for a missing file too.
  if (ec) return {{}, describe(path, ec.message())};
  if (!std::filesystem::is_regular_file(status)) return {{}, describe(path, "not a regular file")};
  const std::uintmax_t found = std::filesystem::file_size(path, ec);
  if (ec) return {{}, describe(path, ec.message())};
  const bool short8751 = kind == ChipKind::k8751 && found == chipKindInfo(kind).size;
  if (found != size && !short8751) {
    return {{}, describe(path, std::to_string(found) + " bytes, but a " +
                                   std::string(chipKindInfo(kind).name) + " holds " +
                                   std::to_string(size))};
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  // The 0xFF fill matters for a 4096-byte 8751 file: byte 0x1000 is not read and stays erased, so
  // unlocked.
  result.bytes.assign(size, 0xFF);
  file.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(found));
  if (!file || static_cast<std::uintmax_t>(file.gcount()) != found) {
    return {{}, describe(path, errno ? std::strerror(errno) : "cannot be read")};
  }
  return result;
}

std::string saveChipImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // A new file beside the old one, renamed over it: a full disk or a crash never leaves a
  // cut-down image. A link keeps pointing at the image it named.
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    target = std::filesystem::canonical(target, ec);
    if (ec) return describe(path, ec.message());
  }
  struct stat old{};
  // mkstemp gives access to the owner alone, so the old file's mode is carried over.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // A name in the same directory stays on the same file system, which rename() needs.
  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return describe(path, std::strerror(errno));
  // The data is synced before the rename, so the new name cannot reach the disk ahead of its
  // contents.
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return {};
  const int failure = ok ? errno : (error ? error : EIO);
  ::unlink(temp.c_str());
  return describe(path, std::strerror(failure));
}

}  // namespace q19::cardsim
