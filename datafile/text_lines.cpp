// SPDX-License-Identifier: GPL-3.0-or-later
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

bool TextLineReader::Fill() {
  begin_ = end_ = 0;
  if (ended_) return false;
  std::size_t got = 0;
  result_ = source_.Read(buffer_, got);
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

bool TextLineReader::AtEnd() {
  FinishLine();
  return begin_ == end_ && !Fill();
}

void TextLineReader::Keep(std::string_view part) {
  if (long_.size() < longest_) long_.append(part.substr(0, longest_ - long_.size()));
}

void TextLineReader::FinishLine() {
  const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
  while (skipping_) {
    if (begin_ == end_ && !Fill()) {
      skipping_ = false;
      return;
    }
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* stop = std::find_if(first, last, isEnd);
    begin_ = static_cast<std::size_t>(stop - buffer_.data());
    if (begin_ == end_) continue;
    afterCr_ = *stop == '\r';
    ++begin_;
    skipping_ = false;
  }
  // CR LF is one line end, even when the LF opens the next piece of the file.
  if (afterCr_) {
    afterCr_ = false;
    if ((begin_ < end_ || Fill()) && buffer_[begin_] == '\n') ++begin_;
  }
}

bool TextLineReader::Next(std::string_view& line) {
  FinishLine();
  long_.clear();
  bool spanning = false;  // part of the line is already in long_
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (!spanning) return false;
      line = long_;
      return true;
    }
    const char* first = buffer_.data() + begin_;
    const std::size_t room = longest_ - long_.size();  // characters the line may still take
    // Looked at: the room and one more, where a line end may close a line of full length.
    const std::size_t seen = std::min(end_ - begin_, room + 1);
    const char* stop = std::find_if(first, first + seen, [](char c) { return c == '\n' || c == '\r'; });
    const std::size_t length = static_cast<std::size_t>(stop - first);
    if (length > room) {  // longer than a line can be: given now, its rest skipped later
      Keep({first, room});
      begin_ += room;
      skipping_ = true;
      line = long_;
      return true;
    }
    if (stop == first + seen) {  // the line goes on in the next piece of the file
      Keep({first, length});
      spanning = true;
      begin_ = end_;
      continue;
    }
    begin_ += length + 1;
    afterCr_ = *stop == '\r';
    if (spanning) {
      Keep({first, length});
      line = long_;
    } else {
      line = {first, length};
    }
    return true;
  }
}

IoResult MemoryReader::Read(std::span<char> out, std::size_t& got) {
  got = std::min({out.size(), text_.size(), chunk_});
  std::copy_n(text_.data(), got, out.data());
  text_.remove_prefix(got);
  return {};
}

}  // namespace q19::datafile
