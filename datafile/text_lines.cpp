#include "datafile/text_lines.h"

#include <algorithm>
#include <cstring>

namespace q19::datafile {
namespace {

constexpr std::size_t kBufferSize = 0x10000;
constexpr char kEndOfText = 0x1A;  // Ctrl-Z

}  // namespace

TextLineReader::TextLineReader(ByteReader& source, std::size_t longest)
    : source_(source), longest_(longest), buffer_(kBufferSize) {}

bool TextLineReader::fill() {
  begin_ = end_ = 0;
  if (ended_) return false;
  std::size_t got = 0;
  result_ = source_.read(buffer_, got);
  if (!result_ || got == 0) {
    ended_ = true;
    return false;
  }
  if (const void* z = std::memchr(buffer_.data(), kEndOfText, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data());
    ended_ = true;
  }
  end_ = got;
  return got > 0;
}

bool TextLineReader::atEnd() { return begin_ == end_ && !fill(); }

void TextLineReader::keep(std::string_view part) {
  if (long_.size() < longest_) long_.append(part.substr(0, longest_ - long_.size()));
}

bool TextLineReader::next(std::string_view& line) {
  long_.clear();
  bool spanning = false;  // part of the line is already in long_
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (!spanning) return false;
      line = long_;
      return true;
    }
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* stop = std::find_if(first, last, [](char c) { return c == '\n' || c == '\r'; });
    const std::string_view part(first, static_cast<std::size_t>(stop - first));
    if (stop == last) {  // the line goes on in the next piece of the file
      keep(part);
      spanning = true;
      begin_ = end_;
      continue;
    }
    begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
    if (spanning) {
      keep(part);
      line = long_;
    } else {
      line = part.substr(0, longest_);
    }
    // CR LF is one line end, even when the LF opens the next piece of the file. The line
    // is copied first: the refill reuses the buffer it points into.
    if (*stop == '\r') {
      if (begin_ == end_) {
        if (!spanning) {
          long_.assign(line);
          line = long_;
        }
        if (!fill()) return true;
      }
      if (buffer_[begin_] == '\n') ++begin_;
    }
    return true;
  }
}

IoResult MemoryReader::read(std::span<char> out, std::size_t& got) {
  got = std::min({out.size(), text_.size(), chunk_});
  std::copy_n(text_.data(), got, out.data());
  text_.remove_prefix(got);
  return {};
}

}  // namespace q19::datafile
