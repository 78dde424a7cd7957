// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "fileio/read_all.h"
#include "fileio/whole_file.h"

namespace q19::font {

namespace {

// Turns what the fileio helpers report into result values, with words for the failures. Reading
// opens the path, or takes standard input for "-", and yields either all the bytes or a reason.
// Writing sends "-" straight to standard output and leaves other paths to fileio's whole-file
// writer; a target that exists is told by its status alone, without text.
WriteResult Failed(std::string why) { return {WriteStatus::Failed, std::move(why)}; }

}  // namespace

ReadResult ReadWhole(const std::string& path, std::size_t limit) {
  fileio::UniqueFd opened;
  if (path != "-") {
    opened.Reset(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened.IsOpen()) return {std::nullopt, std::strerror(errno)};
  }
  // A descriptor not open here can only mean "-", as a failed open has already returned.
  fileio::ReadAllResult read = fileio::ReadAll(opened.IsOpen() ? opened.Get() : STDIN_FILENO, limit);
  switch (read.status) {
    case fileio::ReadAllResult::Done: return {std::move(read.bytes), {}};
    case fileio::ReadAllResult::TooBig: return {std::nullopt, "too big to be a font"};
    case fileio::ReadAllResult::Failed: break;
  }
  // Opening a folder for reading succeeds, so EISDIR turns up only at the read.
  return {std::nullopt, read.error == EISDIR ? "a folder, not a font" : std::strerror(read.error)};
}

WriteResult WriteWhole(const std::string& path, std::string_view bytes, bool force) {
  if (path == "-") {
    const int error = fileio::WriteAll(STDOUT_FILENO, bytes);
    return error == 0 ? WriteResult{} : Failed(std::strerror(error));
  }
  const fileio::FileResult result = fileio::WriteWhole(path, bytes, {.replace = force});
  switch (result.status) {
    case fileio::FileStatus::Ok: return {};
    case fileio::FileStatus::Exists: return {WriteStatus::Exists, {}};
    case fileio::FileStatus::DanglingLink: return Failed("a link to a missing file");
    case fileio::FileStatus::NotRegular: return Failed("not a regular file");
    case fileio::FileStatus::Failed: break;
  }
  return Failed(result.error == EISDIR ? "a folder" : std::strerror(result.error));
}

}  // namespace q19::font
