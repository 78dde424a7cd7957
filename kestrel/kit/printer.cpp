// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fileio/unique_fd.h"
#include "fileio/write_all.h"

extern char** environ;

namespace q19::kestrel {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// Writes to a reader that went away must fail with EPIPE, not end the program with the
// terminal left raw: SIGPIPE is held back while the listing goes out and any that came is
// taken before the old mask returns.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeOnly_, &old_);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;
  ~SigpipeHold() {
    if (!sigismember(&old_, SIGPIPE)) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipeOnly_, nullptr, &none) == SIGPIPE) {
      }
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipeOnly_{};
  sigset_t old_{};
};

// Outside text for a one-line message: control bytes become '?', the length is bounded.
std::string OneLine(std::string_view text) {
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r' || text.front() == ' '))
    text.remove_prefix(1);
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r' || out.size() >= 300) break;
    out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Starts the spooler with the listing pipe as its standard input and the error pipe as its
// standard error, without a shell; -1 and `reason` when it cannot be started.
pid_t StartSpooler(const std::string& program, const std::string& queue, int input, int errors,
                   std::string& reason) {
  // A fixed argument list: a queue name is one argument, never a shell word.
  std::vector<std::string> args{std::string(Printer::kSpooler)};
  if (!queue.empty()) {
    args.emplace_back("-d");
    args.push_back(queue);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);  // "request id is ..."
  posix_spawn_file_actions_adddup2(&actions, errors, 2);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nothing else of ours: terminal, images
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t child = -1;
  const int failed = ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed == 0) return child;
  reason = "cannot start " + program + ": " + ErrorText(failed);
  return -1;
}

// Feeds `listing` to the child's standard input while gathering what it says on standard
// error, so that neither side can stall the other; then waits for the child to end.
// Returns the child's wait status, or -1 when it could not be had.
int Exchange(pid_t child, int input, int errors, std::string_view listing, std::string& said,
             std::string& reason) {
  char chunk[512];
  auto gather = [&] {
    for (;;) {
      const ssize_t n = ::read(errors, chunk, sizeof chunk);
      if (n > 0 && said.size() < 4096) said.append(chunk, static_cast<std::size_t>(n));
      if (n > 0) continue;
      return n == 0 || (errno != EINTR && errno != EAGAIN);  // true at its end
    }
  };
  bool inputOpen = true;
  bool errorsOpen = true;
  while (inputOpen) {
    pollfd fds[2] = {{input, POLLOUT, 0}, {errorsOpen ? errors : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      reason = "waiting for the spooler failed: " + ErrorText(errno);
      break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::write(input, listing.data(), listing.size());
      if (n > 0) listing.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        reason = "the spooler did not take the listing: " + ErrorText(errno);
        break;
      }
      inputOpen = !listing.empty();
    }
    if (fds[1].revents != 0 && gather()) errorsOpen = false;
  }
  if (!listing.empty() && reason.empty()) reason = "the spooler did not take the listing";
  ::close(input);  // the end of the listing for the spooler
  // The spooler's standard error ends when it does, unless it left a helper holding it:
  // then its own end is what counts.
  int status = 0;
  while (errorsOpen) {
    pollfd fd{errors, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 50);
    if (ready > 0 && gather()) errorsOpen = false;
    if (ready == 0 && ::waitpid(child, &status, WNOHANG) == child) {
      gather();
      return status;
    }
  }
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

}  // namespace

Printer::Printer(std::string destination, std::string spoolerProgram)
    : destination_(std::move(destination)), spoolerProgram_(std::move(spoolerProgram)) {
  if (destination_.empty()) destination_ = std::string(kSpooler);
  if (destination_ == kSpooler) return;
  if (destination_.starts_with("lp:") && destination_.size() > 3) {
    queue_ = destination_.substr(3);
    return;
  }
  usesSpooler_ = false;
}

bool Printer::Print(std::string_view listing) {
  std::string reason;
  const bool ok = usesSpooler_ ? PrintToSpooler(listing, reason) : PrintToPath(listing, reason);
  if (!ok) {
    if (failedListings_ == 0) firstFailure_ = reason;
    ++failedListings_;
  }
  return ok;
}

bool Printer::PrintToPath(std::string_view listing, std::string& reason) const {
  // A device is only ever opened, never made: a mistyped device name must not become a file.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  if (!destination_.starts_with("/dev/")) flags |= O_CREAT;
  // A link to nothing is refused as every writer refuses it, not made into its target.
  struct stat link {};
  if (::lstat(destination_.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::access(destination_.c_str(), F_OK) != 0 &&
      errno == ENOENT) {
    reason = "cannot open it: a link to a missing file";
    return false;
  }
  fileio::UniqueFd File(::open(destination_.c_str(), flags, 0666));
  if (File.Get() < 0) {
    reason = "cannot open it: " + ErrorText(errno);
    return false;
  }
  SigpipeHold hold;
  if (const int error = fileio::WriteAll(File.Get(), listing); error != 0) {
    reason = "writing failed: " + ErrorText(error);
    return false;
  }
  if (::close(File.Release()) != 0) {  // a device may report its failure only here
    reason = "writing failed: " + ErrorText(errno);
    return false;
  }
  return true;
}

bool Printer::PrintToSpooler(std::string_view listing, std::string& reason) const {
  int input[2];
  int errors[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    reason = "cannot start " + spoolerProgram_ + ": " + ErrorText(errno);
    return false;
  }
  fileio::UniqueFd inputRead(input[0]), inputWrite(input[1]);
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    reason = "cannot start " + spoolerProgram_ + ": " + ErrorText(errno);
    return false;
  }
  fileio::UniqueFd errorsRead(errors[0]), errorsWrite(errors[1]);

  const pid_t child = StartSpooler(spoolerProgram_, queue_, inputRead.Get(), errorsWrite.Get(), reason);
  inputRead.Reset();
  errorsWrite.Reset();
  if (child < 0) return false;

  ::fcntl(inputWrite.Get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errorsRead.Get(), F_SETFL, O_NONBLOCK);
  std::string said;
  int status;
  {
    SigpipeHold hold;
    status = Exchange(child, inputWrite.Release(), errorsRead.Get(), listing, said, reason);
  }
  bool ok = reason.empty();
  if (ok && status < 0) {
    reason = "waiting for " + spoolerProgram_ + " failed";
    ok = false;
  } else if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    reason = WIFEXITED(status) ? spoolerProgram_ + " ended with status " + std::to_string(WEXITSTATUS(status))
                               : spoolerProgram_ + " did not end normally";
    ok = false;
  }
  if (!ok && !said.empty()) reason += " (" + OneLine(said) + ")";
  return ok;
}

std::string Printer::FailureLine() const {
  if (failedListings_ == 0) return {};
  std::string line = "kestrel: printer " + OneLine(destination_) + " failed: " + OneLine(firstFailure_);
  if (failedListings_ > 1) line += " (" + std::to_string(failedListings_) + " listings not printed)";
  return line;
}

void ReportPrinterFailure(const Printer& printer, std::FILE* stream) {
  const std::string line = printer.FailureLine();
  if (line.empty()) return;
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

}  // namespace q19::kestrel
