// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/text_lines.h"

#include <gtest/gtest.h>

#include "datafile/test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace q19::datafile {
namespace {

// Runs texts through TextLineReader and checks the lines that come out, mostly with refills of its
// buffer falling in awkward places. In Lines, chunk caps what one read delivers, and each line is
// copied because its view lasts only until the next call. Tests that need an endless or failing
// source, or AtEnd, drive the reader themselves.
std::vector<std::string> Lines(std::string_view text, std::size_t chunk, std::size_t longest = 255) {
  MemoryReader source(text, chunk);
  TextLineReader reader(source, longest);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

TEST(TextLineReader, SplitsAtEveryLineEndInAnyPieceSize) {
  using V = std::vector<std::string>;
  struct Case {
    std::string_view text;
    V lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line counts, a last line without an end too
      {"a\n\rb", {"a", "", "b"}},      // LF CR is two line ends
      {"a\r\nb\x1A:c\r\n", {"a", "b"}},  // Ctrl-Z ends the text
      {"\x1A", {}},
  };
  for (const Case& c : cases) {
    // In pieces of 1 the CR and the LF of a pair come in different reads, so the reader must
    // remember the CR over a refill.
    for (std::size_t chunk : {1u, 2u, 3u, 0x10000u}) {
      EXPECT_EQ(Lines(c.text, chunk), c.lines) << ::testing::PrintToString(std::string(c.text)) << " in pieces of " << chunk;
    }
  }
}

TEST(TextLineReader, KeepsTheFirstCharactersOfALongLine) {
  const std::string text = std::string(300, 'x') + "\r\nnext\r\n";
  for (std::size_t chunk : {7u, 0x10000u}) {
    // In pieces of 7, 36 reads give 252 characters; 3 more are kept from the next piece and the
    // rest is skipped.
    EXPECT_EQ(Lines(text, chunk, 255), (std::vector<std::string>{std::string(255, 'x'), "next"})) << chunk;
  }
}

TEST(TextLineReader, LinesOfTheLongestLengthAndOneMore) {
  for (std::size_t chunk : {1u, 3u, 5u, 0x10000u}) {
    // With a limit of 5, abcde fits because the sixth character looked at is its CR. abcdef is
    // cut, and its line end goes with the skipped f, so only the real empty line shows.
    EXPECT_EQ(Lines("abcd\r\nabcde\r\nabcdef\r\n\r\nz", chunk, 5),
              (std::vector<std::string>{"abcd", "abcde", "abcde", "", "z"}))
        << chunk;
    EXPECT_EQ(Lines("abcdef\r", chunk, 5), (std::vector<std::string>{"abcde"})) << chunk;
    EXPECT_EQ(Lines("abcdef", chunk, 5), (std::vector<std::string>{"abcde"})) << chunk;
  }
}

TEST(TextLineReader, ALineIsGivenFromItsFirstCharactersWithoutReadingOn) {
  // A 40 GB first line is judged at once by its start; its rest is skipped, unheld, only
  // when the next line is asked for.
  testing::EndlessReader source;
  TextLineReader reader(source, 521);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, std::string(521, '\0'));
  EXPECT_LE(source.delivered, 0x10000u);
}

TEST(TextLineReader, LinesLongerThanTheBufferStayWhole) {
  // Five characters more than the buffer holds, so the line is put together from two fills.
  const std::string text = std::string(0x10005, 'y') + "\nz";
  EXPECT_EQ(Lines(text, 0x10000, 0x20000), (std::vector<std::string>{std::string(0x10005, 'y'), "z"}));
}

TEST(TextLineReader, AtEndLooksAheadWithoutTakingALine) {
  MemoryReader source("one\r\n", 4);  // the LF comes in the second piece
  TextLineReader reader(source, 255);
  std::string_view line;
  EXPECT_FALSE(reader.AtEnd());
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "one");
  // AtEnd has to fetch the second piece and drop its LF, which still belongs to the line already
  // given.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.Failed());
}

class FailingReader final : public ByteReader {
 public:
  IoResult Read(std::span<char> out, std::size_t& got) override {
    if (calls_++ == 0) {
      out[0] = ':';
      got = 1;
      return {};
    }
    got = 0;
    return IoResult::FromErrno(5);  // EIO
  }

 private:
  int calls_ = 0;
};

TEST(TextLineReader, AReadFailureEndsTheTextAndIsKept) {
  FailingReader source;
  TextLineReader reader(source, 255);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, ":");
  // The source is not read again after the failure, so the kept result is still that of the failed
  // read.
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Result().error, 5);
}

}  // namespace
}  // namespace q19::datafile
