// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace q19::fileio {

// Writes a whole buffer by calling write or pwrite again from the count already done, until no
// bytes remain or an error ends the loop. The byte-span overload reinterprets its data as
// characters and hands it to the string_view one, which consults `stop`. The positioned writer
// takes no `stop` and simply retries on EINTR.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, const StopAsk& stop, std::size_t* written) {
  return WriteAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), stop, written);
}

int WriteAll(int fd, std::string_view bytes, const StopAsk& stop, std::size_t* written) {
  std::size_t done = 0;
  int error = 0;
  for (bool first = true; done < bytes.size(); first = false) {
    if (!first && stop && stop()) {
      error = EINTR;
      break;
    }
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      // A zero return does not set errno, which may hold a stale value, so errno is read just for
      // a negative result.
      error = n == 0 ? ENOSPC : errno;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return error;
}

int WriteAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n == 0 ? ENOSPC : errno;
  }
  return 0;
}

}  // namespace q19::fileio
