// SPDX-License-Identifier: GPL-3.0-or-later
// A whole program run as a user runs it, for the benchmarks that measure whole processes:
// no shell, its messages thrown away, its processor time and peak memory from the kernel.
// A benchmark that uses it is built with Q19_MEASURE_PATH (bench/CMakeLists.txt).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace q19::bench {

struct ProcessRun {
  bool ok = false;         // started and ended with status 0
  double cpuSeconds = 0;   // user and system time
  double peakKiB = 0;      // its largest resident set
};

// Runs `arguments` with standard input from `input`, through the small program
// `measurer` (bench/measure_process.cpp), which reports what the kernel counted for it.
// Standard output goes to `output`, or stays this program's.
inline ProcessRun SpawnProcess(std::vector<std::string> arguments, const char* input = "/dev/null",
                               const char* measurer = Q19_MEASURE_PATH, const char* output = nullptr) {
  const std::string report = std::filesystem::temp_directory_path() /
                             ("q19-measure-" + std::to_string(::getpid()) + ".txt");
  arguments.insert(arguments.begin(), {measurer, report});
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  if (output != nullptr) posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProcessRun run;
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  std::ifstream in(report);
  int exitStatus = -1;
  double user = 0, system = 0;
  in >> exitStatus >> user >> system >> run.peakKiB;
  std::filesystem::remove(report);
  run.ok = in && exitStatus == 0;
  run.cpuSeconds = user + system;
  return run;
}

}  // namespace q19::bench
