// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/source_stream.h"

#include <gtest/gtest.h>

#include "q19font/gzip.h"
#include "q19font/test_support.h"

namespace q19::font {
namespace {

std::vector<std::string> Lines(SourceStream& s) {
  std::vector<std::string> lines;
  for (std::string_view line; s.Next(line);) lines.emplace_back(line);
  return lines;
}

TEST(SourceStream, LinesOfPlainAndCompressedSourcesAlikeAcrossItsPieces) {
  testing::TempDir dir;
  // Lines longer than a piece, CR LF and a last line without its end, in one gzip member and
  // in two after each other.
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; i < 3000; ++i) {
    want.push_back(std::string(static_cast<std::size_t>(i % 97), 'a' + static_cast<char>(i % 26)) + std::to_string(i));
    text += want.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  want.push_back(std::string(200000, 'x'));
  text += want.back();
  const std::string half = text.substr(0, text.size() / 2), rest = text.substr(text.size() / 2);
  for (const std::string& bytes : {text, Gzip(text), Gzip(half) + Gzip(rest)}) {
    testing::WriteFile(dir.File("f"), bytes);
    SourceStream s;
    ASSERT_EQ(s.Open(dir.File("f")), "");
    EXPECT_EQ(s.Compressed(), bytes != text);
    EXPECT_TRUE(text.starts_with(s.Head()));
    EXPECT_EQ(Lines(s), want);
    EXPECT_EQ(s.Error(), "");
  }
}

TEST(SourceStream, WhatCannotBeReadSaysWhy) {
  testing::TempDir dir;
  SourceStream folder;
  EXPECT_EQ(folder.Open(dir.Path().string()), "a folder, not a font");
  SourceStream missing;
  EXPECT_EQ(missing.Open(dir.File("none")), "No such file or directory");
  // A broken gzip stream, one that ends early, and a line beyond any font's.
  const std::string gz = Gzip(std::string(100000, 'y') + "\n");
  const std::pair<std::string, std::string> cases[] = {
      {gz.substr(0, 20) + std::string(50, '\x55') + gz.substr(70), "broken gzip data"},
      {gz.substr(0, gz.size() / 2), "the gzip stream ends early"},
      {std::string(3u << 20, 'z'), "a line longer than any font's"},
  };
  for (const auto& [bytes, why] : cases) {
    testing::WriteFile(dir.File("f"), bytes);
    // Found in the first piece or later.
    SourceStream s;
    std::string error = s.Open(dir.File("f"));
    if (error.empty()) {
      Lines(s);
      error = s.Error();
    }
    EXPECT_EQ(error, why);
  }
  // Read whole, within a limit.
  testing::WriteFile(dir.File("big"), std::string(1000, 'q'));
  SourceStream whole;
  ASSERT_EQ(whole.Open(dir.File("big")), "");
  std::string bytes;
  EXPECT_EQ(whole.ReadAll(bytes, 999), "too big to be a font");
}

}  // namespace
}  // namespace q19::font
