// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace q19::fileio {

bool HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: those below it are open by now.
    const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held != fd) {
      if (held >= 0) ::close(held);
      return false;
    }
  }
  return true;
}

}  // namespace q19::fileio
