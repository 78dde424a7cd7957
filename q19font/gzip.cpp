// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/gzip.h"

#include <zlib.h>

#include <memory>

namespace q19::font {

namespace {

// Deflate and inflate streams end with the stream, on every way out.
struct InflateStream {
  z_stream z{};
  bool open = false;
  // Adding 16 to the window bits makes zlib expect the gzip header and check the trailer's CRC and
  // length.
  InflateStream() { open = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK; }
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
};

struct DeflateStream {
  z_stream z{};
  bool open = false;
  // The same 16 makes deflate write a gzip header and trailer instead of zlib's own.
  DeflateStream() { open = deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~DeflateStream() {
    if (open) deflateEnd(&z);
  }
};

}  // namespace

bool LooksLikeGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

Gunzipped Gunzip(std::string_view bytes, std::size_t limit) {
  InflateStream s;
  if (!s.open) return {std::nullopt, "no memory to decompress"};
  std::string out;
  char chunk[65536];
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.z.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    s.z.next_out = reinterpret_cast<Bytef*>(chunk);
    s.z.avail_out = sizeof chunk;
    const int result = inflate(&s.z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - s.z.avail_out);
    // Checked after each chunk, so the output never passes the limit by more than 65536 bytes;
    // exactly `limit` bytes are accepted.
    if (out.size() > limit) return {std::nullopt, "decompresses to more than any font"};
    if (result == Z_STREAM_END) {
      if (s.z.avail_in == 0) return {std::move(out), {}};
      // Another member follows; anything else after the first member is an error.
      if (!LooksLikeGzip({reinterpret_cast<const char*>(s.z.next_in), s.z.avail_in}))
        return {std::nullopt, "bytes after the compressed data"};
      // The reset keeps next_in and avail_in, so the next member is read from where this one ended
      // and its bytes join the same output.
      if (inflateReset(&s.z) != Z_OK) return {std::nullopt, "broken compressed data"};
      continue;
    }
    // Z_BUF_ERROR only says that no progress was possible. With no input left the stream is cut
    // short; otherwise the loop goes on with a fresh chunk.
    if (result == Z_BUF_ERROR && s.z.avail_in == 0) return {std::nullopt, "the compressed data ends early"};
    if (result != Z_OK && result != Z_BUF_ERROR) return {std::nullopt, "broken compressed data"};
  }
}

std::string Gzip(std::string_view bytes) {
  DeflateStream s;
  // An empty answer means failure: even empty input compresses to a header and a trailer.
  if (!s.open) return {};
  // The bound leaves room for the whole result, so a single call with Z_FINISH must reach the end.
  std::string out(deflateBound(&s.z, static_cast<uLong>(bytes.size())) + 64, '\0');
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.z.avail_in = static_cast<uInt>(bytes.size());
  s.z.next_out = reinterpret_cast<Bytef*>(out.data());
  s.z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s.z, Z_FINISH) != Z_STREAM_END) return {};
  out.resize(out.size() - s.z.avail_out);
  return out;
}

}  // namespace q19::font
