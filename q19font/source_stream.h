// SPDX-License-Identifier: GPL-3.0-or-later
// A source read in pieces, gzip-compressed or plain alike, so that a large BDF font is parsed
// as it arrives instead of being held whole. A path is a path: "-" is standard input.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "q19font/bdf.h"

namespace q19::font {

class SourceStream : public LineSource {
 public:
  SourceStream();
  ~SourceStream() override;
  SourceStream(const SourceStream&) = delete;
  SourceStream& operator=(const SourceStream&) = delete;

  // Opens the source and reads its first bytes (a folder is refused); the error, or empty.
  std::string Open(const std::string& path);
  bool Compressed() const;
  // The first bytes of the (inflated) source, for a look at its format.
  std::string_view Head() const;
  // The rest, after the head, into `bytes`; at most `limit` in all. The error, or empty.
  std::string ReadAll(std::string& bytes, std::size_t limit);

  // LineSource: the lines from the head on.
  bool Next(std::string_view& line) override;
  std::string Error() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace q19::font
