// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_answer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace q19::q19prog {
namespace {

// Checks the answers from the bottom up: what one line means, how bytes are cut into lines, then
// the reader on real descriptors. The reader tests use a pipe filled and closed beforehand, an
// empty pipe with a timer signal, and a descriptor open only for writing, so that end of input,
// interruption and failure come from the real system calls.
TEST(BatchAnswer, EnterIsTheNextChipAndQStops) {
  struct Case {
    std::string line;
    Answer answer;
  };
  const Case cases[] = {
      {"", Answer::NextChip},
      {" \t", Answer::NextChip},
      {"\r", Answer::NextChip},
      {"q", Answer::Stop},
      {"Q", Answer::Stop},
      {"  q\r", Answer::Stop},
      {"quit", Answer::Stop},
      {"qq", Answer::Unclear},
      {"y", Answer::Unclear},
      {"q x", Answer::Unclear},
      {std::string("\0", 1), Answer::Unclear},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAnswer(c.line), c.answer) << "\"" << c.line << "\"";
}

std::vector<std::string> Lines(AnswerLines& lines) {
  std::vector<std::string> all;
  while (std::optional<std::string> line = lines.Next()) all.push_back(*line);
  return all;
}

TEST(BatchAnswer, LinesAreWholeWhateverTheReadsCutThem) {
  AnswerLines lines;
  lines.Feed("\nq");
  // The q after the LF stays pending, so only the empty line comes out; the next two feeds
  // complete it to "quit".
  EXPECT_EQ(Lines(lines), std::vector<std::string>{""});
  lines.Feed("ui");
  EXPECT_TRUE(Lines(lines).empty());
  lines.Feed("t\n\n");
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"quit", ""}));
  lines.Feed("last");
  EXPECT_EQ(lines.Rest(), "last");
  EXPECT_EQ(lines.Rest(), std::nullopt);
}

TEST(BatchAnswer, AnEndlessLineKeepsOnlyItsStart) {
  AnswerLines lines;
  const std::string chunk(1000, 'x');
  for (int i = 0; i < 100; ++i) lines.Feed(chunk);
  // The first LF ends the cut line and lifts the truncation; the second gives an empty line, which
  // shows that no dropped bytes spill into the next answer.
  lines.Feed("\n\n");
  const std::vector<std::string> all = Lines(lines);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], std::string(AnswerLines::kLongestAnswer, 'x'));
  EXPECT_EQ(all[1], "");
}

sigset_t NoSignals() {
  sigset_t none;
  sigemptyset(&none);
  return none;
}

// A pipe for standard input, filled and closed before the reads.
struct InputPipe {
  explicit InputPipe(const std::string& text) {
    EXPECT_EQ(::pipe(fds), 0);
    // Nothing reads the pipe yet, so the text must fit in its buffer or this write would block.
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
  }
  ~InputPipe() { ::close(fds[0]); }
  int fds[2];
};

TEST(BatchAnswer, FromAPipeEveryLineCountsAndTheEndIsSaid) {
  InputPipe input("\n\nq\nno end");
  AnswerReader reader(input.fds[0], NoSignals(), nullptr);
  EXPECT_FALSE(reader.IsTerminal());
  reader.DropTypeAhead();  // a pipe keeps its lines
  std::vector<std::string> texts;
  AnswerLine line;
  while ((line = reader.Next()).status == AnswerStatus::Line) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "", "q", "no end"}));
  EXPECT_EQ(line.status, AnswerStatus::EndOfInput);
  // The end is remembered, so asking again gives the same answer.
  EXPECT_EQ(reader.Next().status, AnswerStatus::EndOfInput);
}

// What a signal handler can reach: the test's own flag, as the program's handler has its one.
volatile std::sig_atomic_t gAlarmed = 0;

TEST(BatchAnswer, ASignalWhileWaitingIsTheInterruptWhenTheRunWasAskedToEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct sigaction action {};
  // A lambda without captures converts to the plain function pointer that sa_handler takes, which
  // is why the flag is a global.
  action.sa_handler = [](int) { gAlarmed = 1; };
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old), 0);  // no SA_RESTART: the read is cut short
  // Again and again, so one that comes before the read starts does not leave it waiting.
  itimerval every20ms{{0, 20000}, {0, 20000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every20ms, nullptr), 0);
  sigset_t alarm;
  sigemptyset(&alarm);
  // The reader blocks the signals in this set while it looks at the flag; ppoll lets SIGALRM in,
  // returns EINTR, and the loop then finds the flag set.
  sigaddset(&alarm, SIGALRM);
  AnswerReader reader(fds[0], alarm, [] { return gAlarmed != 0; });
  EXPECT_EQ(reader.Next().status, AnswerStatus::Interrupted);
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(BatchAnswer, AnInputThatCannotBeReadIsAFailure) {
  // Reading a descriptor opened only for writing fails with EBADF, which is neither EINTR nor
  // EAGAIN, so the reader gives up instead of trying again.
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  AnswerReader reader(fd, NoSignals(), nullptr);
  EXPECT_EQ(reader.Next().status, AnswerStatus::Failed);
  ::close(fd);
}

}  // namespace
}  // namespace q19::q19prog
