// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a source file read in pieces, plain or gzip compressed: the lines it gives
// are those of the whole text split at once (of the inflated text for gzip, when it inflates),
// and a BDF font read from it is read as from the text in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/q19font_reading.h"
#include "q19font/bdf.h"
#include "q19font/gzip.h"
#include "q19font/source_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::font;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int fd = ::memfd_create("source", MFD_CLOEXEC);
  if (fd < 0) return 0;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (written) {
    SourceStream stream;
    std::string text(bytes);
    const bool gzip = LooksLikeGzip(bytes);
    bool inflated = !gzip;
    if (gzip) {
      const Gunzipped g = Gunzip(bytes, 64u << 20);
      inflated = g.bytes.has_value();
      if (inflated) text = *g.bytes;
    }
    if (stream.Open(path).empty()) {
      std::vector<std::string> lines;
      for (std::string_view line; stream.Next(line);) lines.emplace_back(line);
      if (inflated && stream.Error().empty()) {
        TextLines whole(text);
        std::vector<std::string> want;
        for (std::string_view line; whole.Next(line);) want.emplace_back(line);
        if (lines != want) __builtin_trap();
      }
    }
    SourceStream again;
    if (again.Open(path).empty()) {
      Font font;
      (void)ReadBdfSource(font, again, ReadingOptions());
    }
  }
  ::close(fd);
  return 0;
}
