#include "q19prog/data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "datafile/intel_hex_reader.h"
#include "datafile/intel_hex_writer.h"
#include "datafile/text_lines.h"
#include "q19prog/output_file.h"

namespace q19::q19prog {
namespace {

using datafile::BufferSize;
using datafile::DataBuffer;

// The largest input taken: far more than any chip's data in any format.
constexpr std::size_t kLargestInput = std::size_t{64} << 20;

std::string Named(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

std::string Hex(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

LoadedData Failed(LoadStatus status, std::string error) {
  LoadedData data;
  data.status = status;
  data.error = std::move(error);
  return data;
}

// The whole of a file or of standard input; false with `error` set when it cannot be read.
bool ReadAll(const LoadRequest& request, std::string& bytes, std::string& error) {
  const bool standardInput = request.path == "-";
  const int fd = standardInput ? request.stdinFd : ::open(request.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = request.path + ": " + std::strerror(errno);
    return false;
  }
  char chunk[0x10000];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Named(request.path) + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kLargestInput) {
      error = Named(request.path) + ": more than 64 MiB, not a chip's data";
      ok = false;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  if (!standardInput) ::close(fd);
  return ok;
}

// Intel HEX when the text starts with a record mark and holds nothing but printable
// characters and line ends; binary otherwise.
FileFormat TellFormat(const std::string& bytes) {
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || bytes[first] != ':') return FileFormat::Binary;
  const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == 0x1A;
  });
  return text ? FileFormat::IntelHex : FileFormat::Binary;
}

void LoadBinary(const LoadRequest& request, const std::string& bytes, LoadedData& data) {
  const std::uint32_t offset = request.fileStart.value_or(0);
  if (offset >= bytes.size() && !(offset == 0 && request.length)) {
    data = Failed(LoadStatus::BadRequest, "--file-start=" + Hex(offset) + " is not inside " +
                                              Named(request.path) + " (" + std::to_string(bytes.size()) + " bytes)");
    return;
  }
  const std::size_t available = offset < bytes.size() ? bytes.size() - offset : 0;
  const std::size_t given = std::min<std::size_t>(available, static_cast<std::size_t>(request.room));
  data.length = request.length ? static_cast<std::int32_t>(*request.length) : static_cast<std::int32_t>(given);
  const std::size_t taken = std::min<std::size_t>(given, static_cast<std::size_t>(data.length));
  std::copy_n(bytes.data() + offset, taken, data.buffer->bytes().data() + request.chipStart);
  if (!request.length && available > given) {
    data.note = Named(request.path) + " holds " + std::to_string(available - given) +
                " bytes more than the chip takes; they are left out";
  }
}

void LoadIntelHex(const LoadRequest& request, const std::string& bytes, LoadedData& data) {
  const std::int64_t fileStart = request.fileStart.value_or(static_cast<std::uint32_t>(request.chipStart));
  const std::int32_t room = request.length ? static_cast<std::int32_t>(*request.length) : request.room;
  datafile::MemoryReader source(bytes);
  datafile::TextLineReader text(source, datafile::LongestHexRecord);
  datafile::HexLoadExtent extent;
  const datafile::HexLoadOutcome outcome =
      datafile::LoadHexRecords(text, {fileStart, request.chipStart, room}, *data.buffer, &extent);
  switch (outcome) {
    case datafile::HexLoadOutcome::Loaded: break;
    case datafile::HexLoadOutcome::InvalidFormat:
      data = Failed(LoadStatus::FileError, Named(request.path) + ": a line that is no Intel HEX record");
      return;
    case datafile::HexLoadOutcome::DataError:
      data = Failed(LoadStatus::FileError, Named(request.path) + ": a record field that is not hexadecimal");
      return;
    case datafile::HexLoadOutcome::ChecksumError:
      data = Failed(LoadStatus::FileError, Named(request.path) + ": a record whose checksum is wrong");
      return;
    case datafile::HexLoadOutcome::ReadFailed:
      data = Failed(LoadStatus::FileError, Named(request.path) + ": read error");
      return;
  }
  if (extent.taken == 0) {
    data = Failed(LoadStatus::FileError, Named(request.path) + ": no data at load addresses " + Hex(fileStart) + "-" +
                                             Hex(fileStart + room - 1) + " (see --file-start)");
    return;
  }
  data.length = request.length ? room : static_cast<std::int32_t>(extent.highest - fileStart + 1);
}

}  // namespace

LoadedData LoadData(const LoadRequest& request) {
  if (request.length && *request.length > static_cast<std::uint32_t>(request.room)) {
    return Failed(LoadStatus::BadRequest, "--length=" + Hex(*request.length) + " is more than the " +
                                              std::to_string(request.room) + " bytes there is room for");
  }
  std::string bytes;
  std::string error;
  if (!ReadAll(request, bytes, error)) return Failed(LoadStatus::FileError, error);
  LoadedData data;
  data.buffer = DataBuffer::AllocateBuffer();
  if (!data.buffer) return Failed(LoadStatus::FileError, "not enough memory");
  data.format = request.format == FileFormat::Auto ? TellFormat(bytes) : request.format;
  if (data.format == FileFormat::IntelHex) {
    LoadIntelHex(request, bytes, data);
  } else {
    LoadBinary(request, bytes, data);
  }
  return data;
}

FileFormat FormatForName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return FileFormat::Binary;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "hex" || extension == "ihx" ? FileFormat::IntelHex : FileFormat::Binary;
}

namespace {

class StringSink final : public datafile::TextSink {
 public:
  bool write(std::string_view text) override {
    text_.append(text);
    return true;
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

}  // namespace

SaveResult SaveData(const SaveRequest& request, const DataBuffer& buffer, const chipio::ChipRange& range,
                    const std::function<bool()>& stopped) {
  SaveResult result;
  result.format = request.format == FileFormat::Auto ? FormatForName(request.path) : request.format;
  std::string bytes;
  if (result.format == FileFormat::IntelHex) {
    StringSink sink;
    datafile::HexWriter(sink).WriteRecords(buffer, range.BufferStart, range.RangeLength);
    bytes = std::move(sink.text());
  } else if (range.RangeLength > 0) {
    const auto all = buffer.bytes();
    bytes.assign(reinterpret_cast<const char*>(all.data()) + range.BufferStart,
                 static_cast<std::size_t>(range.RangeLength));
  }
  OutputFile out = OutputFile::Open(request.path, request.stdoutFd, result.error);
  if (!out.isOpen()) return result;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!out.Write(data, result.error)) return result;
  if (stopped()) return result;  // nothing is left under the name
  result.saved = out.Commit(result.error);
  return result;
}

}  // namespace q19::q19prog
