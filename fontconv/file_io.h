// SPDX-License-Identifier: GPL-3.0-or-later
// Byte access to font files. A reader or writer gives up on its file with FileAbort, a value
// it returns and checks; nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q19::fontconv {

enum class [[nodiscard]] IoStatus { Ok, FileAbort };

// A source file read byte by byte, with look-ahead so that a reader can ask whether the file
// still holds n bytes, on a pipe as well as on a disk file.
class InFile {
 public:
  // Empty when the file cannot be opened for reading (or is a directory).
  static std::optional<InFile> Open(const std::string& path);
  static InFile FromBytes(std::string_view bytes);

  InFile(InFile&& other) noexcept;
  InFile& operator=(InFile&& other) noexcept;
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  ~InFile();

  bool HasAtLeast(std::size_t count);
  bool AtEnd() { return !HasAtLeast(1); }
  bool ReadError() const { return error_; }  // the system failed a read (not end of file)

  // Keeps every byte read from here on, so that `rewind` comes back to this place: the first
  // bytes tell a file's format, then its reader starts at the beginning, on a pipe as well
  // as on a disk file.
  void Mark() {
    mark_ = next_;
    marked_ = true;
  }
  void Rewind() {
    if (marked_) next_ = mark_;
    marked_ = false;
  }

  friend IoStatus ReadByteOrFail(InFile& file, std::uint8_t& byte);
  friend IoStatus ReadBytesOrFail(InFile& file, std::uint8_t* bytes, std::size_t count);
  friend IoStatus SkipBytesOrFail(InFile& file, std::size_t count);

 private:
  InFile() = default;
  std::size_t Buffered() const { return buffer_.size() - next_; }

  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;  // first unread byte in buffer_
  std::size_t mark_ = 0;  // where `rewind` returns to, while marked_
  bool marked_ = false;
  bool end_ = false;
  bool error_ = false;
};

// FileAbort when fewer than the asked bytes are there (end of file included).
IoStatus ReadByteOrFail(InFile& file, std::uint8_t& byte);
IoStatus ReadBytesOrFail(InFile& file, std::uint8_t* bytes, std::size_t count);
IoStatus SkipBytesOrFail(InFile& file, std::size_t count);

// A target file, written without buffering so that a failure shows where it happens.
class OutFile {
 public:
  // Creates or truncates; empty when that is not possible.
  static std::optional<OutFile> Create(const std::string& path);
  // Collects the bytes in memory; with `limit` set, writes past that many bytes fail.
  static OutFile InMemory(std::optional<std::size_t> limit = std::nullopt);

  OutFile(OutFile&& other) noexcept;
  OutFile& operator=(OutFile&& other) noexcept;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile();

  IoStatus Close();
  const std::string& Memory() const { return memory_; }

  friend IoStatus WriteBytesOrFail(OutFile& file, const void* bytes, std::size_t count);

 private:
  OutFile() = default;

  int fd_ = -1;
  std::string memory_;
  std::optional<std::size_t> limit_;
};

IoStatus WriteBytesOrFail(OutFile& file, const void* bytes, std::size_t count);
inline IoStatus WriteBytesOrFail(OutFile& file, std::string_view bytes) {
  return WriteBytesOrFail(file, bytes.data(), bytes.size());
}

// True when the file can be opened for reading (a folder cannot).
bool FileExists(const std::string& path);

}  // namespace q19::fontconv
