// SPDX-License-Identifier: GPL-3.0-or-later
// A text file line by line, as DOS text files are read: a line ends at CR LF, at CR alone
// or at LF alone (files made on Linux), the line end is not part of the line, and a
// Ctrl-Z ends the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"

namespace q19::datafile {

class TextLineReader {
 public:
  // A line longer than `longest` characters keeps its first `longest`; the rest is skipped.
  // The line is given as soon as its first `longest` are there: the rest is skipped only
  // when the next line is asked for, so a reader that judges a line by its start need not
  // wait for the end of an endless one. Nothing of the skipped rest is held.
  TextLineReader(ByteReader& source, std::size_t longest);

  // The next line, valid until the next call; false at the end of the text (or after a
  // failed read: see Failed()).
  bool Next(std::string_view& line);
  // True when no character is left before the end of the text.
  bool AtEnd();
  // The read failure that ended the text early, if any.
  const IoResult& Result() const { return result_; }
  bool Failed() const { return !result_; }

 private:
  bool Fill();  // Pre: the buffer is used up. False at the end of the text.
  void Keep(std::string_view part);
  void FinishLine();  // skips what is left of the line given last, and its line end

  ByteReader& source_;
  std::size_t longest_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // the unread part of buffer_
  bool ended_ = false;               // the source has no more text
  std::string long_;                 // a line that runs over a refill of the buffer
  bool skipping_ = false;            // the line given last goes on: skip to its end
  bool afterCr_ = false;             // the line given last ended in CR: an LF is its too
  IoResult result_;
};

// Text in memory as a byte source (tests, fuzzing).
class MemoryReader final : public ByteReader {
 public:
  explicit MemoryReader(std::string_view text, std::size_t chunk = 0x10000) : text_(text), chunk_(chunk) {}
  IoResult Read(std::span<char> out, std::size_t& got) override;

 private:
  std::string_view text_;
  std::size_t chunk_;  // the most one read delivers, to exercise refills
};

}  // namespace q19::datafile
