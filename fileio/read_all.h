// SPDX-License-Identifier: GPL-3.0-or-later
// Reading all of a descriptor up to a limit: a file, a pipe or a terminal, to its end.
#pragma once

#include <cstddef>
#include <string>

#include "fileio/write_all.h"

namespace q19::fileio {

struct ReadAllResult {
  enum Status { Done, TooBig, Failed } status = Done;
  int error = 0;      // for Failed: the errno (EINTR when `stop` said so, EISDIR for a folder)
  std::string bytes;  // for Done: all of them; else what came before the end
};

// Reads to the end, at most `limit` bytes: one more makes it TooBig. A regular file's size
// is read in one allocation.
ReadAllResult ReadAll(int fd, std::size_t limit, const StopAsk& stop = {});

}  // namespace q19::fileio
