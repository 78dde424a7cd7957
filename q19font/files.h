// SPDX-License-Identifier: GPL-3.0-or-later
// Sources read whole and targets written whole. A path is a path: "-" is standard input or
// output, anything else (absolute, or beginning with "-" after "--") a file name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q19::font {

struct ReadResult {
  std::optional<std::string> bytes;
  std::string error;  // strerror's words, or why the file is no source
};

// The whole of a source, at most `limit` bytes (a folder, or a file beyond that, is refused).
ReadResult ReadWhole(const std::string& path, std::size_t limit);

enum class WriteStatus { Written, Exists, Failed };

struct WriteResult {
  WriteStatus status = WriteStatus::Written;
  std::string error;
};

// Writes `bytes` to `path` as fileio writes a whole file: a regular file (or a link to one)
// appears or is replaced only whole, with the old file's mode; an existing one only with
// `force`, and never one the user may not write; a link to nothing is refused. A device or
// FIFO is written as it stands and never renamed over or truncated. "-" is standard output.
WriteResult WriteWhole(const std::string& path, std::string_view bytes, bool force);

}  // namespace q19::font
