// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/read_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace q19::fileio {

// Reads a descriptor into one growing string until the end, an error or the first byte past the
// limit, and hands back what was read in every case but a folder.
ReadAllResult ReadAll(int fd, std::size_t limit, const StopAsk& stop) {
  ReadAllResult result;
  struct stat info {};
  std::size_t room = 0x10000;
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {ReadAllResult::Failed, EISDIR, {}};
    // + 1 sees the end at once.
    if (S_ISREG(info.st_mode) && info.st_size >= 0)
      room = std::min(static_cast<std::size_t>(info.st_size), limit) + 1;
  }
  // The one byte over the limit tells TooBig from an exact fit; at SIZE_MAX the sum would wrap to
  // 0.
  const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
  std::string& bytes = result.bytes;
  std::size_t size = 0;
  for (;;) {
    // A 100-byte file gets 101 bytes: once 100 are read, the next read finds the end in the spare
    // byte, without growing the string.
    if (size == bytes.size()) bytes.resize(std::min(size + room, most));
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR && !(stop && stop())) continue;
    if (n < 0) {
      result.status = ReadAllResult::Failed;
      result.error = errno;
      break;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    room = std::max(room, size);  // a pipe: the string doubles
    if (size > limit) {
      result.status = ReadAllResult::TooBig;
      size = limit;
      break;
    }
  }
  bytes.resize(size);
  return result;
}

}  // namespace q19::fileio
