// SPDX-License-Identifier: GPL-3.0-or-later
// A whole program run as a user runs it, for the benchmarks that measure whole processes:
// no shell, its messages thrown away, its processor time and peak memory from the kernel.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace q19::bench {

struct ProcessRun {
  bool ok = false;         // started and ended with status 0
  double cpuSeconds = 0;   // user and system time
  double peakKiB = 0;      // its largest resident set
};

// Runs `arguments` with standard input from `input`.
inline ProcessRun SpawnProcess(std::vector<std::string> arguments, const char* input = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProcessRun run;
  int status = 0;
  struct rusage usage {};
  if (rc != 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.peakKiB = static_cast<double>(usage.ru_maxrss);
  return run;
}

}  // namespace q19::bench
