// SPDX-License-Identifier: GPL-3.0-or-later
// A data file on disk, open for reading or for writing, closed when the handle goes.
// Every operation reports the system's error number instead of throwing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "fileio/whole_file.h"

namespace q19::datafile {

struct IoResult {
  enum Kind { Ok, DiskFull, Failed, Stopped } kind = Ok;  // Stopped: the program is ending
  int error = 0;  // errno, when not Ok

  explicit operator bool() const { return kind == Ok; }
  static IoResult FromErrno(int error);  // ENOSPC, EDQUOT and EFBIG count as a full disk
};

// A source of bytes read one after another (a file, or text in memory for tests).
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to out.size() bytes into `out`; `got` is 0 only at the end.
  virtual IoResult Read(std::span<char> out, std::size_t& got) = 0;
};

class DataFile final : public ByteReader {
 public:
  // Regular files only (a directory or a device is refused with EISDIR or ENODEV).
  static DataFile OpenForReading(const std::string& name, int& error);
  // The file a save writes, as fileio writes a whole file: a new file or an existing
  // regular file (or a link to one) gets its name only at `close`, with the old file's
  // mode, so a save that fails, fills the disk, stops or never reaches `close` leaves the
  // old file as it was, or nothing. A device or a FIFO is written as it stands, and so is
  // an existing file whose folder takes no new file. A regular file the user may not write
  // is refused (EACCES), never replaced; so is a link to nothing (ENOENT).
  static DataFile Create(const std::string& name, int& error);

  // Closes without a report when it goes, and drops a new file not yet in place.

  // Asked before every write and every read of the text: once it says so, they stop with
  // Stopped (a slow reader at the other end of a FIFO, or the endless line of a hostile
  // text file, must not hold the program's end up).
  void StopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }

  bool IsOpen() const { return in_.IsOpen() || out_.IsOpen(); }
  std::int64_t size() const { return size_; }  // as it was when opened

  IoResult Read(std::span<char> out, std::size_t& got) override;
  // Reads at `offset` without moving the file position; fewer bytes at the end of the file.
  IoResult ReadAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got);
  // Writes all of `bytes` unless the system refuses; `written` counts what it took.
  IoResult Write(std::span<const std::uint8_t> bytes, std::size_t& written);
  // Closes the file; a replacement is then renamed over the file it replaces.
  IoResult Close();

 private:
  fileio::UniqueFd in_;     // a file opened for reading
  fileio::WholeFile out_;   // a file being saved
  std::int64_t size_ = 0;
  std::function<bool()> stop_;
};

// Text written through a buffer to a file: a failed write is reported by the call that
// sends the buffer on (`Write` when it fills, or `Flush`), and nothing is written after it.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool Write(std::string_view text) = 0;  // false once a write has failed
};

class FileTextSink final : public TextSink {
 public:
  explicit FileTextSink(DataFile& file) : file_(file) { pending_.reserve(kChunk); }
  bool Write(std::string_view text) override;
  bool Flush();
  const IoResult& Result() const { return result_; }

 private:
  static constexpr std::size_t kChunk = 0x10000;
  DataFile& file_;
  std::string pending_;
  IoResult result_;
};

}  // namespace q19::datafile
