// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace q19::fileio {
namespace {

// Holds off the signals that end a program from the terminal or the system while a
// temporary file has a name, so that none of them leaves it behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

FileResult Failure(int error) { return {FileStatus::Failed, error != 0 ? error : EIO}; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// ".NAME." in the target's folder: a temporary name that ls leaves out. A NAME near the
// longest a folder takes gives way to ".q19.", so that the temporary name fits too.
std::string TemporaryStem(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
  return folder + (name.size() > 230 ? std::string(".q19") : "." + name) + ".";
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the unnamed file `fd` a name beside `target`; "" with errno set when it cannot.
std::string NameUnnamed(int fd, const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string stem = TemporaryStem(target) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = stem + std::to_string(attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

WholeFile WholeFile::Open(const std::string& path, const WholeOptions& options, FileResult& result) {
  result = {};
  const auto fail = [&result](FileResult why) {
    result = why;
    return WholeFile();
  };
  if (path.empty()) return fail(Failure(ENOENT));
  WholeFile file;
  file.sync_ = options.sync;
  struct stat link {};
  struct stat old {};
  bool exists = false;
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return fail(Failure(errno));
  } else {
    if (::stat(path.c_str(), &old) != 0) {
      if (S_ISLNK(link.st_mode) && errno == ENOENT) return fail({FileStatus::DanglingLink, ENOENT});
      return fail(Failure(errno));
    }
    if (S_ISDIR(old.st_mode)) return fail(Failure(EISDIR));
    if (S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode) || S_ISFIFO(old.st_mode)) {
      // Opened as named: /dev/stdout is a link to a pipe that has no path.
      file.fd_.Reset(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      if (!file.fd_.IsOpen()) return fail(Failure(errno));
      file.way_ = Way::AsItStands;
      return file;
    }
    if (!S_ISREG(old.st_mode)) return fail({FileStatus::NotRegular, ENXIO});
    if (!options.replace) return fail({FileStatus::Exists, EEXIST});
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail(Failure(errno));
    exists = true;
  }
  file.target_ = path;
  if (exists && S_ISLNK(link.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return fail(Failure(errno));
    file.target_ = real;
    std::free(real);
  }
  file.fd_.Reset(::open(FolderOf(file.target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  file.way_ = Way::Unnamed;
  if (!file.fd_.IsOpen() && NoUnnamedFiles(errno)) {
    // A file system without unnamed files: a named one from the start.
    const SignalsHeld held;
    std::string name = TemporaryStem(file.target_) + "XXXXXX";
    file.fd_.Reset(::mkostemp(name.data(), O_CLOEXEC));
    if (file.fd_.IsOpen()) file.temporary_ = std::move(name);
    file.way_ = Way::Named;
  }
  if (!file.fd_.IsOpen()) {
    const int error = errno;
    if (!exists || !options.inPlaceFallback) return fail(Failure(error));
    file.fd_.Reset(::open(file.target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!file.fd_.IsOpen()) return fail(Failure(errno));
    file.way_ = Way::InPlace;
    return file;
  }
  if (::fchmod(file.fd_.Get(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0) {
    // A file system that keeps no modes (FAT) may refuse it: the file gets what it gives.
  }
  if (exists && ::fchown(file.fd_.Get(), old.st_uid, old.st_gid) != 0) {
    // Not the user's to give: the new file is the user's, as a file written anew is.
  }
  return file;
}

WholeFile::WholeFile(WholeFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      way_(other.way_),
      sync_(other.sync_),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      written_(other.written_) {}

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::move(other.fd_);
    way_ = other.way_;
    sync_ = other.sync_;
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    written_ = other.written_;
  }
  return *this;
}

void WholeFile::Discard() {
  fd_.Reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

int WholeFile::Write(std::span<const std::uint8_t> bytes, const StopAsk& stop, std::size_t* written) {
  std::size_t done = 0;
  const int error = WriteAll(fd_.Get(), bytes, stop, &done);
  written_ += done;
  if (written != nullptr) *written = done;
  return error;
}

int WholeFile::Write(std::string_view bytes, const StopAsk& stop, std::size_t* written) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), stop, written);
}

FileResult WholeFile::Commit() {
  if (!fd_.IsOpen()) return Failure(EBADF);
  const auto fail = [this](int error) {
    Discard();
    return Failure(error);
  };
  if (sync_ && way_ != Way::AsItStands && ::fsync(fd_.Get()) != 0) return fail(errno);
  if (way_ == Way::InPlace && ::ftruncate(fd_.Get(), static_cast<off_t>(written_)) != 0) return fail(errno);
  const SignalsHeld held;
  if (way_ == Way::Unnamed) {
    temporary_ = NameUnnamed(fd_.Get(), target_);
    if (temporary_.empty()) return fail(errno);
  }
  // close() may report EINTR after the descriptor is gone: nothing is left to retry.
  if (::close(fd_.Release()) != 0 && errno != EINTR) return fail(errno);
  if (way_ == Way::AsItStands || way_ == Way::InPlace) return {};
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  temporary_.clear();
  return {};
}

FileResult WriteWhole(const std::string& path, std::string_view bytes, const WholeOptions& options) {
  FileResult result;
  WholeFile file = WholeFile::Open(path, options, result);
  if (!file.IsOpen()) return result;
  if (const int error = file.Write(bytes); error != 0) return {FileStatus::Failed, error};
  return file.Commit();
}

}  // namespace q19::fileio
