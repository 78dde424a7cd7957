// SPDX-License-Identifier: GPL-3.0-or-later
// The state of one run of the converter, handed to every reader and writer.
#pragma once

#include <string>
#include <string_view>

#include "fontconv/build.h"
#include "fontconv/console.h"
#include "fontconv/font_store.h"
#include "fontconv/keys.h"
#include "fontconv/switches.h"

namespace q19::fontconv {

// The console list of the codes read or written, 20 to a line.
class ProgressList {
 public:
  explicit ProgressList(Console& console) : console_(console) {}
  void Start() { column_ = kNewLine; }
  // After a message on the console: the next code opens a new line.
  void BreakLine() { column_ = kNewLine; }
  void Add(int code);

 private:
  static constexpr int kNewLine = 80;
  Console& console_;
  int column_ = kNewLine;
};

struct Converter {
  Converter(const Build& b, Console& c, KeySource& k) : build(b), console(c), keys(k), progress(c) {}

  const Build& build;
  Console& console;
  KeySource& keys;
  FontStore store;
  SwitchState switches;
  ProgressList progress;
};

// "\n" NAME text BEL "\n": the form of every message about one file.
void FileMessage(Converter& cv, std::string_view name, std::string_view text);
// "\n" text BEL "\n".
void Message(Converter& cv, std::string_view text);
// "\n" "Чтение "/"Запись " NAME kind " -- Введены символы :" (or "Выведены").
void Heading(Converter& cv, std::string_view verb, std::string_view name, std::string_view kind,
             std::string_view tail);

// Asks before an existing target is replaced; true means write.
bool ConfirmOverwrite(Converter& cv, const std::string& name);

}  // namespace q19::fontconv
