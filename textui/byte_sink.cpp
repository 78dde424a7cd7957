// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/byte_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace q19::textui {

// Each successful write cuts its bytes off the block and the loop goes on with the rest. EINTR
// retries. A zero result or an error not handled here sets failed_, and later calls then write
// nothing.
void FdSink::Write(std::string_view bytes) {
  while (!failed_ && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
    } else {
      failed_ = true;
    }
  }
}

}  // namespace q19::textui
