// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/input_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace q19::q19prog {
namespace {

// Where the text may be cut so that no line is: after its last LF, or after a CR whose next
// character is there (a CR at the end may be the first half of a CR LF). 0: nowhere.
std::size_t CutAt(std::string_view text) {
  const std::size_t lf = text.rfind('\n');
  std::size_t cut = lf == std::string_view::npos ? 0 : lf + 1;
  const std::size_t cr = text.size() > 1 ? text.rfind('\r', text.size() - 2) : std::string_view::npos;
  if (cr != std::string_view::npos && cr + 1 > cut) cut = cr + 1;
  const std::size_t end = text.find('\x1A');  // a Ctrl-Z ends the text: all before it goes
  if (end != std::string_view::npos) cut = end + 1;
  return cut;
}

}  // namespace

InputPieces::~InputPieces() {
  if (own_) ::close(fd_);
}

bool InputPieces::Open(const std::string& path, int stdinFd, std::function<bool()> stopped) {
  name_ = path == "-" ? std::string("standard input") : path;
  stopped_ = std::move(stopped);
  fd_ = path == "-" ? stdinFd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  own_ = path != "-" && fd_ >= 0;
  if (fd_ < 0) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  // A small file is read in one go into a buffer of its size, not a whole piece's; one too
  // large is refused before its first record is looked at, as a pipe is once it passes.
  struct stat info {};
  const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) > kLargest) {
    error_ = name_ + ": more than 64 MiB, not a chip's data";
    return false;
  }
  return Fill(regular ? std::min(kPiece, static_cast<std::size_t>(info.st_size) + 1) : kPiece);
}

bool InputPieces::Fill(std::size_t want) {
  while (!ended_ && text_.size() < want) {
    const std::size_t start = text_.size();
    text_.resize(want);
    const ssize_t n = ::read(fd_, text_.data() + start, want - start);
    text_.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0) {
      read_ += static_cast<std::size_t>(n);
      if (read_ > kLargest) {
        error_ = name_ + ": more than 64 MiB, not a chip's data";
        return false;
      }
    } else if (n == 0) {
      ended_ = true;
    } else if (errno != EINTR || (stopped_ && stopped_())) {
      error_ = name_ + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool InputPieces::ReadRest() {
  while (!ended_) {
    if (!Fill(text_.size() + kPiece)) return false;
  }
  return true;
}

std::optional<datafile::ImageFormat> InputPieces::RecordFormat() const {
  const datafile::ImageFormat format = datafile::DetectImageFormat(text_);
  if (format == datafile::ImageFormat::Binary) return std::nullopt;
  const std::size_t first = text_.find_first_not_of(" \t\r\n", text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (text_.find_first_of("\r\n\x1A", first) == std::string::npos) return std::nullopt;
  return format;
}

bool InputPieces::Next(std::string_view& piece) {
  text_.erase(0, given_);
  given_ = 0;
  if (!error_.empty() || finished_) return false;
  // Whole lines only: read on until one ends (a line longer than a piece is held whole).
  std::size_t cut = CutAt(text_);
  while (!ended_ && cut == 0) {
    if (!Fill(text_.size() + kPiece)) return false;
    cut = CutAt(text_);
  }
  if (text_.empty()) return false;
  if (const std::size_t end = text_.find('\x1A'); end != std::string::npos) {  // the end of the text
    given_ = end + 1;
    finished_ = true;
  } else {
    given_ = ended_ ? text_.size() : cut;
  }
  piece = std::string_view(text_).substr(0, given_);
  return true;
}

}  // namespace q19::q19prog
