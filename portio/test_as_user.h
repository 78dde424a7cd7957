// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests of every module that writes files: a file operation as an ordinary user
// sees it. Root may write any file and create files in any folder, so when the tests run
// as root the job runs in a child process that has become the user nobody; otherwise it
// runs here.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace q19::portio::testing {

inline constexpr uid_t kNobody = 65534;

// Returns what `job` returns (its text passed back from the child).
inline std::string AsOrdinaryUser(const std::function<std::string()>& job) {
  if (::geteuid() != 0) return job();
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string result = "cannot become nobody";
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) result = job();
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t n = ::write(pipe[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return result;
}

}  // namespace q19::portio::testing
