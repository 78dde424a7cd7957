// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "fileio/read_all.h"
#include "fileio/unique_fd.h"

namespace q19::fileio {
namespace {

// Runs the write loops and ReadAll against real descriptors: pipes, unlinked temporary files and
// the root directory. Pipe owns both ends, and a test resets one of them to produce end of stream
// or a broken pipe. Signal settings are process-wide, so the tests that change them put the old
// ones back.
struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read.Reset(fds[0]);
    write.Reset(fds[1]);
  }
  UniqueFd read, write;
};

TEST(WriteAll, ShortWritesGoOnToTheLastByte) {
  // Far more than a pipe holds: the writes come back short as the reader drains it.
  Pipe pipe;
  const std::string bytes(1 << 20, 'b');
  std::string got;
  std::thread reader([&] { got = ReadAll(pipe.read.Get(), bytes.size()).bytes; });
  std::size_t written = 0;
  EXPECT_EQ(WriteAll(pipe.write.Get(), bytes, {}, &written), 0);
  // Closed before the join: a reader still waiting for the end of the stream would otherwise keep
  // join from returning.
  pipe.write.Reset();
  reader.join();
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(got, bytes);
}

TEST(WriteAll, AClosedPipeIsAValue) {
  Pipe pipe;
  pipe.read.Reset();
  // By default SIGPIPE would end the test process before write could return EPIPE.
  auto* previous = std::signal(SIGPIPE, SIG_IGN);
  // Starts at 7 so that the zero checked below must come from WriteAll, which stores its count on
  // failure too.
  std::size_t written = 7;
  EXPECT_EQ(WriteAll(pipe.write.Get(), std::string_view("lost"), {}, &written), EPIPE);
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(WriteAll(-1, std::string_view("x")), EBADF);
  EXPECT_EQ(WriteAll(pipe.write.Get(), std::string_view()), 0) << "nothing to write is no write";
}

// A handler has to be installed: an ignored signal would not interrupt the write, and the default
// action of SIGALRM ends the process.
void Ignore(int) {}

TEST(WriteAll, AnInterruptedWriteGoesOnUntilTheStopSaysSo) {
  // A pipe nobody reads, a timer's signal without SA_RESTART: the blocked write comes back
  // with EINTR again and again, and the third ask ends it.
  Pipe pipe;
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = Ignore;
  ::sigaction(SIGALRM, &action, &previous);
  itimerval timer{{0, 20000}, {0, 20000}};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  int asked = 0;
  std::size_t written = 0;
  // The first write typically fills the pipe and is cut short by the signal, giving a partial
  // count; ask 1 says go on. The next two writes find the pipe full and return EINTR, each
  // followed by an ask, and ask 3 stops the loop.
  const int error = WriteAll(pipe.write.Get(), std::string(1 << 20, 'x'), [&] { return ++asked == 3; }, &written);
  // A zeroed timer disarms the alarm before the old handler returns, so no late SIGALRM meets the
  // default action.
  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(error, EINTR);
  EXPECT_EQ(asked, 3);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, std::size_t{1} << 20);
}

TEST(ReadAll, UpToTheLimit) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    ReadAllResult::Status status;
  };
  const Case cases[] = {
      {0, 10, ReadAllResult::Done},
      {10, 10, ReadAllResult::Done},
      {11, 10, ReadAllResult::TooBig},
      {200000, 200000, ReadAllResult::Done},
      {200001, 200000, ReadAllResult::TooBig},
  };
  for (const Case& c : cases) {
    // A writable array, because mkstemp puts the chosen name over the X's.
    char name[] = "/tmp/q19-read-all-XXXXXX";
    UniqueFd file(::mkstemp(name));
    ::unlink(name);
    ASSERT_EQ(WriteAll(file.Get(), std::string(c.size, 'r')), 0);
    // Writing left the position at the end, so reading must start over from 0.
    ASSERT_EQ(::lseek(file.Get(), 0, SEEK_SET), 0);
    const ReadAllResult result = ReadAll(file.Get(), c.limit);
    EXPECT_EQ(result.status, c.status) << c.size;
    EXPECT_EQ(result.bytes.size(), std::min(c.size, c.limit)) << c.size;
  }
  // A pipe has no size to go by.
  Pipe pipe;
  // Five bytes fit in the pipe's buffer, so this needs no reader thread.
  ASSERT_EQ(WriteAll(pipe.write.Get(), std::string(5, 'p')), 0);
  pipe.write.Reset();
  EXPECT_EQ(ReadAll(pipe.read.Get(), 4).status, ReadAllResult::TooBig);
  UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY));
  const ReadAllResult dir = ReadAll(folder.Get(), 10);
  EXPECT_EQ(dir.status, ReadAllResult::Failed);
  EXPECT_EQ(dir.error, EISDIR);
}

}  // namespace
}  // namespace q19::fileio
