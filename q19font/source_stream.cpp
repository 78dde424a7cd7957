// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/source_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace q19::font {

namespace {

constexpr std::size_t kChunk = 64u << 10;
constexpr std::size_t kMaxLine = 1u << 20;  // far beyond a BDF line; bounds what one line holds

}  // namespace

struct SourceStream::Impl {
  int fd = -1;
  bool ownFd = false;
  bool gzip = false;
  bool inflating = false;  // z is set up
  bool rawEnd = false;     // the file is read to its end
  z_stream z{};
  std::vector<unsigned char> raw = std::vector<unsigned char>(kChunk);
  std::string buffer;      // inflated bytes not yet handed on
  std::size_t at = 0;      // the first of them
  std::string error;

  ~Impl() {
    if (inflating) inflateEnd(&z);
    if (ownFd) ::close(fd);
  }

  // Raw bytes into raw[0, n); 0 at the end; -1 with `error` set.
  long ReadRaw() {
    for (;;) {
      const ssize_t got = ::read(fd, raw.data(), raw.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = std::strerror(errno);
        return -1;
      }
      return got;
    }
  }

  // Appends the next piece of the source to `buffer`; false at its end or on an error.
  bool More() {
    if (!error.empty()) return false;
    if (!gzip) {
      if (rawEnd) return false;
      const long got = ReadRaw();
      if (got <= 0) {
        rawEnd = true;
        return false;
      }
      buffer.append(reinterpret_cast<const char*>(raw.data()), static_cast<std::size_t>(got));
      return true;
    }
    unsigned char out[kChunk];
    for (;;) {
      if (z.avail_in == 0) {
        if (rawEnd) return false;
        const long got = ReadRaw();
        if (got < 0) return false;
        if (got == 0) {
          rawEnd = true;
          if (z.total_in > 0 && !memberDone) error = "the gzip stream ends early";
          return false;
        }
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(got);
      }
      if (memberDone) {
        // Another member follows, as gzip -d reads them one after the other.
        inflateReset(&z);
        memberDone = false;
      }
      z.next_out = out;
      z.avail_out = sizeof out;
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        error = "broken gzip data";
        return false;
      }
      memberDone = rc == Z_STREAM_END;
      const std::size_t produced = sizeof out - z.avail_out;
      if (produced > 0) {
        buffer.append(reinterpret_cast<const char*>(out), produced);
        return true;
      }
    }
  }
  bool memberDone = false;

  // Drops what was handed on, so that the buffer holds no more than a line and a piece.
  void Compact() {
    if (at > 0 && at >= buffer.size() / 2) {
      buffer.erase(0, at);
      at = 0;
    }
  }
};

SourceStream::SourceStream() : impl_(std::make_unique<Impl>()) {}
SourceStream::~SourceStream() = default;

std::string SourceStream::Open(const std::string& path) {
  Impl& m = *impl_;
  m.fd = STDIN_FILENO;
  if (path != "-") {
    do m.fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (m.fd < 0 && errno == EINTR);
    if (m.fd < 0) return std::strerror(errno);
    m.ownFd = true;
  }
  struct stat st {};
  if (::fstat(m.fd, &st) == 0 && S_ISDIR(st.st_mode)) return "a folder, not a font";
  const long got = m.ReadRaw();
  if (got < 0) return m.error;
  const std::size_t n = static_cast<std::size_t>(got);
  if (n >= 2 && m.raw[0] == 0x1F && m.raw[1] == 0x8B) {
    m.gzip = true;
    if (inflateInit2(&m.z, 16 + MAX_WBITS) != Z_OK) return "out of memory";
    m.inflating = true;
    m.z.next_in = m.raw.data();
    m.z.avail_in = static_cast<uInt>(n);
    while (m.buffer.size() < kChunk && m.More()) {
    }
  } else {
    m.buffer.assign(reinterpret_cast<const char*>(m.raw.data()), n);
    m.rawEnd = n == 0;
  }
  return m.error;
}

bool SourceStream::Compressed() const { return impl_->gzip; }

std::string_view SourceStream::Head() const { return impl_->buffer; }

std::string SourceStream::ReadAll(std::string& bytes, std::size_t limit) {
  Impl& m = *impl_;
  bytes = std::move(m.buffer);
  m.buffer.clear();
  while (bytes.size() <= limit) {
    if (!m.More()) break;
    bytes += m.buffer;
    m.buffer.clear();
  }
  if (!m.error.empty()) return m.error;
  if (bytes.size() > limit) return "too big to be a font";
  return {};
}

bool SourceStream::Next(std::string_view& line) {
  Impl& m = *impl_;
  m.Compact();
  std::size_t end;
  for (std::size_t from = m.at;;) {
    end = m.buffer.find('\n', from);
    if (end != std::string::npos) break;
    from = m.buffer.size();
    if (m.buffer.size() - m.at > kMaxLine) {
      m.error = "a line longer than any font's";
      return false;
    }
    if (!m.More()) {
      if (!m.error.empty() || m.at >= m.buffer.size()) return false;
      end = m.buffer.size();
      break;
    }
  }
  line = std::string_view(m.buffer).substr(m.at, end - m.at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  m.at = end + 1;
  return true;
}

std::string SourceStream::Error() const { return impl_->error; }

}  // namespace q19::font
