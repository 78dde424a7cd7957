// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/input_pieces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

// The pieces of `text` read from a file, and whether each but the last ends at a line end.
std::vector<std::string> PiecesOf(const std::string& text, const ScratchDir& dir) {
  const std::string path = dir / "in.hex";
  WriteFile(path, text);
  InputPieces input;
  // An empty `stopped` is allowed: Fill tests it before calling it. The 0 for standard input is
  // not used, as the path is not "-".
  EXPECT_TRUE(input.Open(path, 0, {})) << input.Error();
  std::vector<std::string> pieces;
  // Each piece is copied, because the next call of Next erases the bytes the view points to.
  for (std::string_view piece; input.Next(piece);) pieces.emplace_back(piece);
  // Next returns false at the end of the input and on a failure alike; only Error() tells them
  // apart.
  EXPECT_EQ(input.Error(), "");
  return pieces;
}

TEST(InputPieces, PiecesEndAtLineEndsAndNeverBetweenCrAndLf) {
  ScratchDir dir;
  const std::string line(40, 'A');
  struct Case {
    const char* what;
    std::string end;  // the line end that straddles the first piece's end
  };
  for (const Case& c : {Case{"CR LF", "\r\n"}, Case{"CR", "\r"}, Case{"LF", "\n"}}) {
    std::string text;
    while (text.size() < InputPieces::kPiece - 1 - line.size()) text += line + "\n";
    // The loop leaves 6393 lines of 41 bytes, 262113 in all, so 30 B's bring the text to 262143.
    // With CR LF the CR is then the last byte of the first 262144 read and its LF comes with the
    // next read. The loop's bound keeps the count of B's from going below 0.
    text += std::string(InputPieces::kPiece - 1 - text.size(), 'B');  // the line end at kPiece - 1
    text += c.end;
    while (text.size() < 3 * InputPieces::kPiece) text += line + c.end;
    const std::vector<std::string> pieces = PiecesOf(text, dir);
    ASSERT_GE(pieces.size(), 3u) << c.what;
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += pieces[i];
      // The last piece is whatever remains at the end of the input, so it need not end at a line
      // end.
      if (i + 1 == pieces.size()) break;
      EXPECT_TRUE(pieces[i].back() == '\n' || pieces[i].back() == '\r') << c.what << ", piece " << i;
      EXPECT_FALSE(pieces[i].back() == '\r' && pieces[i + 1].front() == '\n') << c.what << ", piece " << i;
    }
    // Comparing inside EXPECT_TRUE makes a failure report two sizes instead of printing texts of
    // 768 KiB and more.
    EXPECT_TRUE(joined == text) << c.what << ": " << joined.size() << " bytes given of " << text.size();
  }
}

TEST(InputPieces, ACtrlZEndsTheLastPiece) {
  ScratchDir dir;
  std::string text;
  while (text.size() < 2 * InputPieces::kPiece) text += ":00000001FF\n";
  const std::string before = text;
  // The Ctrl-Z lies at offset 524292, after 43691 lines of 12 bytes, so it is met past the first
  // two reads. The piece that ends there includes it, and the x's behind it are never given.
  text += "\x1A" + std::string(InputPieces::kPiece, 'x');
  std::string joined;
  for (const std::string& piece : PiecesOf(text, dir)) joined += piece;
  EXPECT_TRUE(joined == before + "\x1A") << joined.size() << " bytes given of " << before.size() + 1;
}

TEST(InputPieces, RecordsAreToldByAFirstLineThatEndsInTheFirstPiece) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string start;
    std::optional<datafile::ImageFormat> format;
  };
  const Case cases[] = {
      {"Intel HEX", ":00000001FF\n", datafile::ImageFormat::IntelHex},
      {"S-records after blank lines and a mark", "\xEF\xBB\xBF\n\n  S9030000FC\r\n", datafile::ImageFormat::Srecord},
      {"a first line longer than the piece", ":" + std::string(InputPieces::kPiece, '0'), std::nullopt},
      {"text", "not records\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "in";
    // The line feeds keep the input longer than one piece, so RecordFormat has to judge by the
    // first piece alone. In the third case the colon and 262144 zeros put the first line end just
    // outside it.
    WriteFile(path, c.start + std::string(2 * InputPieces::kPiece, '\n'));
    InputPieces input;
    ASSERT_TRUE(input.Open(path, 0, {})) << c.what;
    EXPECT_FALSE(input.Whole()) << c.what;
    EXPECT_EQ(input.RecordFormat(), c.format) << c.what;
  }
}

TEST(InputPieces, MoreThan64MiBIsAnErrorAtTheOpenOfAFileAndWhereAPipePassesIt) {
  ScratchDir dir;
  const std::string path = dir / "big.hex";
  // One byte over the limit: the file is refused by its size, before a read.
  WriteFile(path, std::string(InputPieces::kLargest + 1, '\n'));
  InputPieces file;
  EXPECT_FALSE(file.Open(path, 0, {}));
  EXPECT_EQ(file.Error(), path + ": more than 64 MiB, not a chip's data");

  // A pipe has no size to check at the open, so Open succeeds here. The 256 pieces of 256 KiB
  // reach exactly 64 MiB, and the read of the one byte after them fails.
  FILE* pipe = ::popen(("cat " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  InputPieces input;
  ASSERT_TRUE(input.Open("-", ::fileno(pipe), {}));
  std::string_view piece;
  while (input.Next(piece)) {
  }
  EXPECT_EQ(input.Error(), "standard input: more than 64 MiB, not a chip's data");
  ::pclose(pipe);
}

}  // namespace
}  // namespace q19::q19prog
