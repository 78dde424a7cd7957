// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/standard_fds.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace q19::fileio {
namespace {

// In a child, with `closed` closed: after the hold a new file does not get its number, and
// using it fails as using a closed descriptor does. The child's exit code says which check
// failed (0: none).
int ChildWithClosed(int closed) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(closed);
    if (!HoldStandardDescriptors()) ::_exit(1);
    const int next = ::open("/dev/zero", O_RDONLY);
    if (next <= 2) ::_exit(2);
    char byte = 'x';
    if (closed == 0 && (::read(0, &byte, 1) != -1 || errno != EBADF)) ::_exit(3);
    if (closed != 0 && (::write(closed, &byte, 1) != -1 || errno != EBADF)) ::_exit(4);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(HoldStandardDescriptors, AClosedOneIsTakenAndStillFailsToUse) {
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(ChildWithClosed(fd), 0) << "descriptor " << fd;
}

TEST(HoldStandardDescriptors, OpenOnesAreLeftAsTheyAre) {
  const int flagsBefore = ::fcntl(1, F_GETFL);
  EXPECT_TRUE(HoldStandardDescriptors());
  EXPECT_EQ(::fcntl(1, F_GETFL), flagsBefore);
}

}  // namespace
}  // namespace q19::fileio
