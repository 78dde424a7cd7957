// SPDX-License-Identifier: GPL-3.0-or-later
// What the two record formats (Intel HEX, S-records) share: the text line by line, the
// hexadecimal bytes of one record, the state of a load and the line a writer builds. Lines
// end at LF, CR LF or CR; blank lines and blanks around a record are no part of it, and a
// Ctrl-Z ends the text as it does in a DOS text file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"

namespace q19::datafile {

class RecordLines {
 public:
  explicit RecordLines(std::string_view text) : rest_(text) {}

  // The next line that holds more than blanks, without its line end and its leading and
  // trailing blanks; false at the end of the text.
  bool Next(std::string_view& line);
  // The number of the line last returned (or, at the end, of the last line), from 1.
  std::size_t Number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// The longest record either format holds: a count byte, a 4-byte address, 255 data bytes
// and the checksum, with room for Intel HEX's type byte.
inline constexpr std::size_t LongestRecordBytes = 1 + 4 + 1 + 255 + 1;

enum class DigitsOutcome {
  Ok,
  NotHex,   // a character that is not a digit, or an odd count
  TooLong,  // more bytes than any record holds
};

// Decodes pairs of hexadecimal digits (either case) into `out`; `count` is the bytes decoded.
DigitsOutcome DecodeHexBytes(std::string_view digits, std::array<std::uint8_t, LongestRecordBytes>& out,
                             std::size_t& count);

using RecordBytes = std::array<std::uint8_t, LongestRecordBytes>;

// A load in progress: the image, the result so far, and the steps both readers take.
struct RecordLoad {
  DataImage& image;
  const LoadOptions& options;
  LoadResult result;
  bool ended = false;  // the end record has been read

  // Sets the error and its line; false, so that a step can return it.
  bool Fail(LoadError error, std::size_t line);
  // The record's bytes from its digits: the count byte first, then `framing` bytes more than
  // it counts (Intel HEX 4: offset, type and checksum; S-records 0), the last the checksum,
  // which `checksum` computes from the sum of the others.
  bool Decode(std::string_view digits, std::size_t framing, std::uint8_t (*checksum)(unsigned sum),
              RecordBytes& bytes, std::size_t& count, std::size_t line);
  // One data record's bytes at `address`.
  bool Store(std::uint64_t address, std::span<const std::uint8_t> bytes, std::size_t line);
};

// A record file's text a piece at a time, so that a large file is never held whole: every
// piece but the last ends at a line end (never between the CR and the LF of one).
class TextPieces {
 public:
  virtual ~TextPieces() = default;
  // The next piece, valid until the next call; false at the end of the text.
  virtual bool Next(std::string_view& piece) = 0;
};

// Feeds every line to `load.record(line, number)` until it returns false.
template <class Load>
void ReadRecordLines(std::string_view text, Load& load, std::size_t& lastLine) {
  RecordLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (!load.Record(line, lines.Number())) break;
  }
  lastLine = lines.Number();
}

// The same over the pieces, the lines numbered through all of them; a Ctrl-Z ends the text.
template <class Load>
void ReadRecordLines(TextPieces& pieces, Load& load, std::size_t& lastLine) {
  std::size_t before = 0;  // the lines of the pieces before
  for (std::string_view piece; pieces.Next(piece);) {
    RecordLines lines(piece);
    std::string_view line;
    while (lines.Next(line)) {
      if (!load.Record(line, before + lines.Number())) {
        lastLine = before + lines.Number();
        return;
      }
    }
    before += lines.Number();
    if (piece.find('\x1A') != std::string_view::npos) break;
  }
  lastLine = before;
}

// Cuts `image` into the data records a writer writes, lowest first: up to `size` bytes
// (Pre: 1 .. 255) of consecutive addresses each, none across a multiple of `boundary` (0 for
// none). record(address, bytes) returns false to stop; so does ForEachRecord then.
template <class Record>
bool ForEachRecord(const DataImage& image, std::size_t size, std::uint64_t boundary, Record record) {
  std::array<std::uint8_t, 255> pending;
  std::size_t count = 0;
  std::uint64_t start = 0;
  bool ok = true;
  const auto flush = [&] {
    if (count > 0 && ok) ok = record(static_cast<std::uint32_t>(start), std::span(pending.data(), count));
    count = 0;
  };
  image.ForEachPiece(0, 0xFFFFFFFF, [&](std::uint32_t address, std::span<const std::uint8_t> bytes) {
    if (count > 0 && start + count != address) flush();
    while (!bytes.empty() && ok) {
      if (count == 0) start = address;
      const std::uint64_t next = start + count;
      std::size_t take = std::min(size - count, bytes.size());
      if (boundary != 0)
        take = static_cast<std::size_t>(std::min<std::uint64_t>(take, boundary - next % boundary));
      std::copy_n(bytes.begin(), take, pending.begin() + count);
      count += take;
      address += static_cast<std::uint32_t>(take);
      bytes = bytes.subspan(take);
      if (count == size || (boundary != 0 && (start + count) % boundary == 0)) flush();
    }
  });
  flush();
  return ok;
}

// One record's line as a writer builds it: the mark, then bytes as two upper-case digits
// each, summed for the checksum that the format computes from them.
class RecordText {
 public:
  void Start(std::string_view mark) {
    length_ = 0;
    for (const char c : mark) line_[length_++] = c;
    sum_ = 0;
  }
  void Byte(std::uint8_t value) { Bytes({&value, 1}); }
  // Locals, not the members, in the loop: the stores of characters could otherwise change
  // them for all the compiler knows, and it would reload both for every digit.
  void Bytes(std::span<const std::uint8_t> values) {
    char* at = line_.data() + length_;
    unsigned sum = sum_;
    for (const std::uint8_t value : values) {
      at[0] = kDigits[value >> 4];
      at[1] = kDigits[value & 0xF];
      at += 2;
      sum += value;
    }
    length_ = static_cast<std::size_t>(at - line_.data());
    sum_ = sum;
  }
  // The low `count` bytes of `value`, most significant first.
  void Number(std::uint32_t value, int count) {
    const auto n = static_cast<std::size_t>(count);  // Pre: at most 4
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
    Bytes(std::span(bytes).first(n));
  }
  std::uint8_t Sum() const { return static_cast<std::uint8_t>(sum_); }
  // Appends the checksum byte (not summed) and the line end; the line is then whole.
  std::string_view Finish(std::uint8_t checksum, bool crlf) {
    line_[length_++] = kDigits[checksum >> 4];
    line_[length_++] = kDigits[checksum & 0xF];
    if (crlf) line_[length_++] = '\r';
    line_[length_++] = '\n';
    return {line_.data(), length_};
  }

 private:
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 2 + 2 * LongestRecordBytes + 2> line_;  // the mark, the digits, CR LF
  std::size_t length_ = 0;
  unsigned sum_ = 0;
};

}  // namespace q19::datafile
