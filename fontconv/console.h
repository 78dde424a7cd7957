// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's standard output: CP866 texts, shown as UTF-8 on a UTF-8 terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace q19::fontconv {

enum class ConsoleEncoding { Cp866, Utf8 };

// The encoding that the current locale (after setlocale) asks for.
ConsoleEncoding LocaleEncoding();

class Console {
 public:
  // With `out` null the console only collects what is written (tests, fuzzing).
  explicit Console(ConsoleEncoding encoding, std::FILE* out = nullptr);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  void Text(std::string_view cp866);     // a text of the program
  void Typed(std::string_view bytes);    // bytes the user typed, shown unchanged
  void FileName(std::string_view typed); // a file name, its ASCII letters upper-cased
  void Number(long value);               // "%d"
  void Code3(int value);                 // "%03d"
  void Put(char c) { Text(std::string_view(&c, 1)); }
  void LineBreak() { Put('\n'); }
  void Bell() { Put('\x07'); }

  // A line break unless the output so far is empty or ends with one: a terminal's prompt
  // then starts on a line of its own.
  void EndLine();

  void Flush();
  // Everything written so far when the console has no output stream.
  const std::string& Collected() const { return pending_; }

 private:
  ConsoleEncoding encoding_;
  std::FILE* out_;
  std::string pending_;
  char lastFlushed_ = '\n';  // the last byte that went out
};

}  // namespace q19::fontconv
