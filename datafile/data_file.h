// A data file on disk, open for reading or for writing, closed when the handle goes.
// Every operation reports the system's error number instead of throwing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace q19::datafile {

struct IoResult {
  enum Kind { Ok, DiskFull, Failed } kind = Ok;
  int error = 0;  // errno, when not Ok

  explicit operator bool() const { return kind == Ok; }
  static IoResult FromErrno(int error);  // ENOSPC, EDQUOT and EFBIG count as a full disk
};

// A source of bytes read one after another (a file, or text in memory for tests).
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to out.size() bytes into `out`; `got` is 0 only at the end.
  virtual IoResult read(std::span<char> out, std::size_t& got) = 0;
};

class DataFile final : public ByteReader {
 public:
  // Regular files only (a directory or a device is refused with EISDIR or ENODEV).
  static DataFile OpenForReading(const std::string& name, int& error);
  // Creates the file, or empties it when it exists.
  static DataFile Create(const std::string& name, int& error);

  DataFile() = default;
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();  // closes without a report; call close() to hear of a failure

  bool isOpen() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }  // as it was when opened

  IoResult read(std::span<char> out, std::size_t& got) override;
  // Reads at `offset` without moving the file position; fewer bytes at the end of the file.
  IoResult readAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got);
  // Writes all of `bytes` unless the system refuses; `written` counts what it took.
  IoResult write(std::span<const std::uint8_t> bytes, std::size_t& written);
  IoResult close();

 private:
  DataFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Text written through a buffer to a file: a failed write is reported by the call that
// sends the buffer on (`write` when it fills, or `flush`), and nothing is written after it.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool write(std::string_view text) = 0;  // false once a write has failed
};

class FileTextSink final : public TextSink {
 public:
  explicit FileTextSink(DataFile& file) : file_(file) { pending_.reserve(kChunk); }
  bool write(std::string_view text) override;
  bool flush();
  const IoResult& result() const { return result_; }

 private:
  static constexpr std::size_t kChunk = 0x10000;
  DataFile& file_;
  std::string pending_;
  IoResult result_;
};

}  // namespace q19::datafile
