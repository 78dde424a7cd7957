// SPDX-License-Identifier: GPL-3.0-or-later
// measure_process OUT PROGRAM [ARGUMENT]...: runs PROGRAM and writes to OUT its exit status,
// processor seconds and peak resident KiB. A benchmark starts this small program, which
// starts the one measured: the kernel counts a process's peak from the program that made
// it, so a large benchmark starting PROGRAM itself would see its own size as PROGRAM's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ::execvp(argv[2], argv + 2);
    ::_exit(127);
  }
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
