// SPDX-License-Identifier: GPL-3.0-or-later
// measure_process OUT PROGRAM [ARGUMENT]...: runs PROGRAM and writes to OUT its exit status,
// processor seconds and peak resident KiB. A benchmark starts this small program, which
// starts the one measured: the kernel counts a process's peak from the program that made
// it, so a large benchmark starting PROGRAM itself would see its own size as PROGRAM's.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  // posix_spawn, not fork: the child then shares this program's memory until its exec, so the
  // time the kernel counts for it holds no copy of this program's page tables and no
  // tearing down of that copy; only what PROGRAM itself costs.
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 1;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return 1;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d %ld.%06ld %ld.%06ld %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128,
               static_cast<long>(usage.ru_utime.tv_sec), static_cast<long>(usage.ru_utime.tv_usec),
               static_cast<long>(usage.ru_stime.tv_sec), static_cast<long>(usage.ru_stime.tv_usec), usage.ru_maxrss);
  return std::fclose(out) == 0 ? 0 : 1;
}
