// SPDX-License-Identifier: GPL-3.0-or-later
// An input file or standard input read a piece at a time, so that a large record file is
// converted without being held whole: the first piece comes at the open, to tell the format
// by, and the records follow it one piece after another.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/file_format.h"
#include "datafile/file_format_lines.h"

namespace q19::q19prog {

class InputPieces final : public datafile::TextPieces {
 public:
  // The most an input may hold, and the bytes of one piece.
  static constexpr std::size_t kLargest = std::size_t{64} << 20;
  static constexpr std::size_t kPiece = std::size_t{256} << 10;

  InputPieces() = default;
  InputPieces(const InputPieces&) = delete;
  InputPieces& operator=(const InputPieces&) = delete;
  ~InputPieces();

  // Opens `path` ("-": `stdinFd`) and reads its first piece; false with Error() set.
  // `stopped` is asked when a signal breaks a wait for input.
  bool Open(const std::string& path, int stdinFd, std::function<bool()> stopped);
  // The whole input was in the first piece, or has been read with ReadRest.
  bool Whole() const { return ended_ && read_ == text_.size(); }
  // Reads what is left, after the first piece; false with Error() set.
  bool ReadRest();
  // The bytes read so far: the input's size once it has all been read.
  std::size_t Size() const { return read_; }
  // What has been read and not yet given as a piece: the whole input once Whole().
  const std::string& Text() const { return text_; }
  // Records, when the first piece's first line (blank lines aside) is one and ends inside
  // it: the format the whole file's content is told as.
  std::optional<datafile::ImageFormat> RecordFormat() const;

  bool Next(std::string_view& piece) override;
  // "" or why the input ended early: a read that failed, too much of it, a stop.
  const std::string& Error() const { return error_; }

 private:
  // Reads until `want` bytes are held or the input ends; false on a failure.
  bool Fill(std::size_t want);

  std::string name_;
  int fd_ = -1;
  bool own_ = false;          // fd_ is ours to close
  std::function<bool()> stopped_;
  std::string text_;          // read, not yet given
  std::size_t read_ = 0;      // bytes read in all
  std::size_t given_ = 0;     // of text_'s start, given as the last piece
  bool ended_ = false;        // the input has no more bytes
  bool finished_ = false;     // a Ctrl-Z ended the text: nothing after it is given
  std::string error_;
};

}  // namespace q19::q19prog
