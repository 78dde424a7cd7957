// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

namespace q19::font {

namespace {

std::string Why() { return std::strerror(errno); }

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

WriteResult Failed(std::string why) { return {WriteStatus::Failed, std::move(why)}; }

// Holds off the signals that end a program from the terminal while a temporary file exists,
// so that Ctrl-C leaves either the old file or the new one, never a stray temporary beside it.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// Pre: `path` names a regular file or nothing. The temporary file takes the old file's mode,
// or for a new file what the umask leaves of 0666.
WriteResult ReplaceWhole(const std::string& path, std::string_view bytes, std::optional<mode_t> oldMode) {
  const SignalsHeld held;
  std::string temp = path + ".q19font-XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return Failed(Why());
  mode_t mode = 0;
  if (oldMode) {
    mode = *oldMode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes);
  std::string why = ok ? std::string() : Why();
  if (::close(fd.release()) != 0 && ok) {
    ok = false;
    why = Why();
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = Why();
  }
  if (!ok) ::unlink(temp.c_str());
  return ok ? WriteResult{} : Failed(why);
}

// A device or FIFO: opened for writing as it is, without creating or truncating anything.
WriteResult WriteInPlace(const std::string& path, std::string_view bytes) {
  int raw;
  do raw = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (raw < 0 && errno == EINTR);
  Fd fd(raw);
  if (fd.get() < 0) return Failed(Why());
  if (!WriteAll(fd.get(), bytes)) return Failed(Why());
  if (::close(fd.release()) != 0) return Failed(Why());
  return {};
}

}  // namespace

ReadResult ReadWhole(const std::string& path, std::size_t limit) {
  int raw = STDIN_FILENO;
  if (path != "-") {
    do raw = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (raw < 0 && errno == EINTR);
    if (raw < 0) return {std::nullopt, Why()};
  }
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) return {std::nullopt, "a folder, not a font"};
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {std::nullopt, Why()};
    if (got == 0) return {std::move(bytes), {}};
    if (bytes.size() + static_cast<std::size_t>(got) > limit) return {std::nullopt, "too big to be a font"};
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

WriteResult WriteWhole(const std::string& path, std::string_view bytes, bool force) {
  if (path == "-") return WriteAll(STDOUT_FILENO, bytes) ? WriteResult{} : Failed(Why());
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return Failed(Why());
    return ReplaceWhole(path, bytes, std::nullopt);
  }
  // A link is followed to what it names, which is then written as itself; the link stays.
  // A device or FIFO is opened through the link as named: /dev/stdout names a pipe by a
  // link to no path.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return Failed(S_ISLNK(link.st_mode) && errno == ENOENT ? "a link to a missing file" : Why());
  if (S_ISDIR(st.st_mode)) return Failed("a folder");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) return WriteInPlace(path, bytes);
  if (!S_ISREG(st.st_mode)) return Failed("not a regular file");
  if (!force) return {WriteStatus::Exists, {}};
  std::string target = path;
  if (S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Failed(Why());
    target = resolved;
    ::free(resolved);
  }
  return ReplaceWhole(target, bytes, st.st_mode);
}

}  // namespace q19::font
