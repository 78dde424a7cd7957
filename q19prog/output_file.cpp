// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/output_file.h"

#include <cerrno>
#include <cstring>

#include "fileio/write_all.h"

namespace q19::q19prog {
namespace {

// Sends output either to a descriptor the caller passed, for the name -, or to a
// fileio::WholeFile. Open settles which by setting stdoutFd_, and Write and Commit follow it. A
// caller checks IsOpen, writes, then commits. Failures come back as text in `error`, which is left
// untouched on success.
std::string Describe(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Statuses that carry their own meaning get their own words; the rest are described from the
// system error number in the result.
std::string Describe(const std::string& path, const fileio::FileResult& result) {
  switch (result.status) {
    case fileio::FileStatus::DanglingLink: return path + ": a link to a missing file";
    case fileio::FileStatus::NotRegular: return path + ": not a regular file";
    default: return Describe(path, result.error);
  }
}

}  // namespace

OutputFile OutputFile::Open(const std::string& path, int stdoutFd, std::string& error) {
  OutputFile out;
  out.path_ = path;
  if (path == "-") {
    out.stdoutFd_ = stdoutFd;
    return out;
  }
  fileio::FileResult result;
  // The result does not show failure through a null: the caller must ask IsOpen before writing.
  out.file_ = fileio::WholeFile::Open(path, {.sync = true}, result);
  if (!out.file_.IsOpen()) error = Describe(path, result);
  return out;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes, std::string& error) {
  // Both ways of writing give 0 for success or an error number, so one check serves both.
  const int failed = stdoutFd_ >= 0 ? fileio::WriteAll(stdoutFd_, bytes) : file_.Write(bytes);
  if (failed != 0) error = Describe(stdoutFd_ >= 0 ? std::string("standard output") : path_, failed);
  return failed == 0;
}

bool OutputFile::Commit(std::string& error) {
  if (stdoutFd_ >= 0) return true;  // standard output stays open for the program
  const fileio::FileResult result = file_.Commit();
  // A commit can fail after every write succeeded, so its result decides whether the output counts
  // as written.
  if (!result) error = Describe(path_, result);
  return static_cast<bool>(result);
}

}  // namespace q19::q19prog
