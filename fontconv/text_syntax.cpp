// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/text_syntax.h"

#include <algorithm>

namespace q19::fontconv::text {

namespace {

// Handles A to Z alone and leaves other bytes as they are, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool StartsWithWord(std::string_view text, std::size_t at, std::string_view word) {
  // The first test keeps the unsigned subtraction from wrapping. What follows the word is not
  // looked at: "BEFOREX" starts with BEFORE, so the caller checks the next character.
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != Lower(word[i])) return false;
  return true;
}

bool EqualsWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithWord(text, 0, word);
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

std::optional<std::int16_t> ParseInteger(std::string_view text, std::size_t& at) {
  // Works on a copy, so `at` stays put when there is no number. A sign must be followed directly
  // by a digit: "- 8" is refused.
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  std::uint16_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
  // Negated modulo 65536, like the digits above, so 65537 gives 1 and 40000 gives -25536.
  if (negative) value = static_cast<std::uint16_t>(-value);
  at = i;
  return static_cast<std::int16_t>(value);
}

// Exact decimal arithmetic, so that 8.3 is refused and 8.25 taken whatever the locale.
std::optional<QuarterDots> ParseQuarterDots(std::string_view text, std::size_t& at) {
  constexpr std::int64_t kLimit = 32767;
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t whole = 0;  // held at kLimit + 1 once it is too big
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Holding the value here keeps a long row of digits from overflowing, and 32768 * 4 is still
    // over the limit.
    whole = std::min(whole * 10 + (text[i] - '0'), kLimit + 1);
    digits = true;
  }
  // The fraction: only .25, .5 and .75 (with any trailing zeros) make whole quarter dots.
  std::int64_t hundredths = 0;
  bool quarter = true;
  if (i < text.size() && text[i] == '.') {
    int place = 0;
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++place) {
      const int d = text[i] - '0';
      // "8.5" gives 50 and "8.25" gives 25; from the third place on, digits other than 0 rule out
      // a quarter.
      if (place == 0) hundredths += d * 10;
      else if (place == 1) hundredths += d;
      else if (d != 0) quarter = false;
      digits = true;
    }
  }
  // "8." and ".75" have digits and count as numbers; a lone sign or point does not.
  if (!digits) return std::nullopt;
  // Moved even when the value is then refused, so the caller can tell a bad value from bad syntax.
  at = i;
  QuarterDots q;
  // 8.3 leaves 30 % 25 = 5 and is returned with `valid` false.
  if (!quarter || hundredths % 25 != 0) return q;
  const std::int64_t quarters = whole * 4 + hundredths / 25;
  if (quarters > kLimit) return q;
  q.value = static_cast<std::int16_t>(negative ? -quarters : quarters);
  q.valid = true;
  return q;
}

}  // namespace q19::fontconv::text
