// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/console.h"

#include <langinfo.h>

#include <charconv>
#include <cstring>

#include "charset/cp866.h"

namespace q19::fontconv {

// Collects output in one pending buffer, converting program texts to the chosen encoding while
// typed bytes and file names go in unconverted. With an output stream, a text that brings the
// buffer to 4096 bytes flushes it, as does the destructor. Without one, Flush does nothing and the
// buffer stays the full record.
ConsoleEncoding LocaleEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? ConsoleEncoding::Utf8
                                                                   : ConsoleEncoding::Cp866;
}

Console::Console(ConsoleEncoding encoding, std::FILE* out) : encoding_(encoding), out_(out) {}

Console::~Console() { Flush(); }

void Console::Text(std::string_view cp866) {
  if (encoding_ == ConsoleEncoding::Utf8)
    pending_ += charset::Cp866ToUtf8(cp866);
  else
    pending_ += cp866;
  if (out_ != nullptr && pending_.size() >= 4096) Flush();
}

void Console::Typed(std::string_view bytes) { pending_ += bytes; }

void Console::FileName(std::string_view typed) {
  for (char c : typed) pending_.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

void Console::Number(long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  pending_.append(digits, end);
}

void Console::Code3(int value) {
  // 7 gets two zeros and 42 gets one; negative values go out unpadded.
  if (value >= 0 && value < 100) pending_.push_back('0');
  if (value >= 0 && value < 10) pending_.push_back('0');
  Number(value);
}

void Console::EndLine() {
  // After a flush the buffer is empty, so the last byte sent decides; its initial newline makes an
  // untouched console count as ended.
  if ((pending_.empty() ? lastFlushed_ : pending_.back()) != '\n') LineBreak();
}

void Console::Flush() {
  if (out_ == nullptr || pending_.empty()) return;
  lastFlushed_ = pending_.back();
  std::fwrite(pending_.data(), 1, pending_.size(), out_);
  std::fflush(out_);
  pending_.clear();
}

}  // namespace q19::fontconv
