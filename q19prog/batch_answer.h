// SPDX-License-Identifier: GPL-3.0-or-later
// The user's answer between the chips of a production run: Enter for the next chip, q to
// stop, one line each, from a terminal or a pipe.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace q19::q19prog {

enum class Answer : std::uint8_t {
  NextChip,  // an empty line: the chip is in the socket
  Stop,      // q or quit
  Unclear,   // anything else: asked again
};

// Blanks, tabs and a CR (a line from a DOS editor) around the text do not count.
Answer ParseAnswer(std::string_view line);

// Cuts bytes into lines ending in LF. A line longer than kLongestAnswer keeps only its
// first kLongestAnswer bytes, so a stream with no line ends costs no memory.
class AnswerLines {
 public:
  static constexpr std::size_t kLongestAnswer = 256;

  void Feed(std::string_view bytes);
  std::optional<std::string> Next();  // a whole line without its LF; none until one is whole
  // What is left when the input ends: the last line if it had no LF.
  std::optional<std::string> Rest();
  void Clear();

 private:
  std::string pending_;      // the part of a line still being collected, at most kLongestAnswer
  std::string lines_;        // whole lines, each ending in LF
  bool truncating_ = false;  // the line being collected was cut: drop bytes until its LF
};

enum class AnswerStatus : std::uint8_t { Line, EndOfInput, Interrupted, Failed };

struct AnswerLine {
  AnswerStatus status;
  std::string text;  // for Line
};

// Reads answers from a file descriptor (standard input).
class AnswerReader {
 public:
  // `interrupted` says whether one of `stopSignals` asked the run to end. The wait for
  // input lets those signals in only while it waits, so one that comes just before the
  // wait is not missed.
  AnswerReader(int fd, const sigset_t& stopSignals, std::function<bool()> interrupted)
      : fd_(fd), stopSignals_(stopSignals), interrupted_(std::move(interrupted)) {}

  bool IsTerminal() const;
  // On a terminal, forgets the keys typed while a chip was programmed, so an Enter hit
  // early does not start the next chip before it is in the socket. A pipe's lines all
  // count: one line per chip.
  void DropTypeAhead();
  AnswerLine Next();

 private:
  enum class Wait : std::uint8_t { Ready, Interrupted, Failed };
  Wait WaitForInput();

  int fd_;
  sigset_t stopSignals_;
  std::function<bool()> interrupted_;
  AnswerLines lines_;
  bool ended_ = false;
};

}  // namespace q19::q19prog
