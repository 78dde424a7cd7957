// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace q19::datafile {

// Reads through a plain descriptor, or saves through a WholeFile that Close commits; a DataFile
// holds at most one of the two. System errors become an IoResult, with the out-of-space ones set
// apart as DiskFull. Read and Write ask stop_ first, while ReadAt does not. FileTextSink gathers
// text and passes it to DataFile::Write, so its user must Flush before closing the file.
IoResult IoResult::FromErrno(int error) {
  const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
  return {full ? DiskFull : Failed, error};
}

DataFile DataFile::OpenForReading(const std::string& name, int& error) {
  DataFile file;
  file.in_.Reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.in_.IsOpen() || ::fstat(file.in_.Get(), &st) != 0) {
    // Saved before `file` goes out of scope, since closing its descriptor could change errno.
    error = errno;
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    return {};
  }
  file.size_ = static_cast<std::int64_t>(st.st_size);
  return file;
}

DataFile DataFile::Create(const std::string& name, int& error) {
  DataFile file;
  fileio::FileResult result;
  file.out_ = fileio::WholeFile::Open(name, {.inPlaceFallback = true}, result);
  if (!file.out_.IsOpen()) {
    error = result.error;
    return {};
  }
  return file;
}

IoResult DataFile::Read(std::span<char> out, std::size_t& got) {
  got = 0;
  for (;;) {
    // Asked again after each EINTR, so a signal that interrupts a blocked read lets a stop take
    // effect.
    if (stop_ && stop_()) return {IoResult::Stopped, EINTR};
    const ssize_t n = ::read(in_.Get(), out.data(), out.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return IoResult::FromErrno(errno);
  }
}

IoResult DataFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  // A short pread is not taken as the end: the loop goes on from offset + got, so an Ok result
  // with got below out.size() means the file ended.
  while (got < out.size()) {
    const ssize_t n = ::pread(in_.Get(), out.data() + got, out.size() - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n == 0) break;  // the end of the file
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResult::FromErrno(errno);
    }
    got += static_cast<std::size_t>(n);
  }
  return {};
}

IoResult DataFile::Write(std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  if (stop_ && stop_()) return {IoResult::Stopped, EINTR};
  const int error = out_.Write(bytes, stop_, &written);
  if (error == EINTR) return {IoResult::Stopped, EINTR};
  return error == 0 ? IoResult{} : IoResult::FromErrno(error);
}

IoResult DataFile::Close() {
  in_.Reset();
  if (!out_.IsOpen()) return {};
  const fileio::FileResult result = out_.Commit();
  return result ? IoResult{} : IoResult::FromErrno(result.error);
}

bool FileTextSink::Write(std::string_view text) {
  if (!result_) return false;
  pending_.append(text);
  // Below 0x10000 bytes the text is only held, so true does not yet mean it was written.
  return pending_.size() < kChunk || Flush();
}

bool FileTextSink::Flush() {
  if (!result_) return false;
  std::size_t written = 0;
  result_ = file_.Write({reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size()}, written);
  // Emptied after a failure too; the failed result_ then turns away every later Write and Flush.
  pending_.clear();
  return static_cast<bool>(result_);
}

}  // namespace q19::datafile
