// SPDX-License-Identifier: GPL-3.0-or-later
// The answers of a production run as standard input brings them: the bytes in reads of
// any size (the first byte picks the size), every line whole, none longer than the cap and
// none with a line end in it, and each one an answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "q19prog/batch_answer.h"

namespace {

using q19::q19prog::AnswerLines;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Take(const std::string& line) {
  Check(line.size() <= AnswerLines::kLongestAnswer && line.find('\n') == std::string::npos);
  q19::q19prog::ParseAnswer(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t lineEnds = 0;
  for (const char c : input) lineEnds += c == '\n';
  AnswerLines lines;
  std::size_t whole = 0;
  while (!input.empty()) {
    lines.Feed(input.substr(0, chunk));
    input.remove_prefix(std::min(chunk, input.size()));
    while (std::optional<std::string> line = lines.Next()) {
      Take(*line);
      ++whole;
    }
  }
  Check(whole == lineEnds);
  if (std::optional<std::string> last = lines.Rest()) Take(*last);
  Check(!lines.Rest());
  return 0;
}
