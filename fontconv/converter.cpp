// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/converter.h"

#include "fontconv/file_io.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

void ProgressList::add(int code) {
  if (column_ >= kNewLine) {
    console_.lineBreak();
    column_ = 1;
  }
  if (column_ > 1) {
    console_.put(' ');
    ++column_;
  }
  console_.code3(code);
  column_ += 3;
}

void FileMessage(Converter& cv, std::string_view name, std::string_view text) {
  cv.console.lineBreak();
  cv.console.fileName(name);
  cv.console.text(text);
  cv.console.bell();
  cv.console.lineBreak();
}

void Message(Converter& cv, std::string_view text) {
  cv.console.lineBreak();
  cv.console.text(text);
  cv.console.bell();
  cv.console.lineBreak();
}

void Heading(Converter& cv, std::string_view verb, std::string_view name, std::string_view kind,
             std::string_view tail) {
  cv.console.lineBreak();
  cv.console.text(verb);
  cv.console.fileName(name);
  cv.console.text(kind);
  cv.console.text(tail);
}

bool ConfirmOverwrite(Converter& cv, const std::string& name) {
  if (cv.switches.O != 0 || !FileExists(name)) return true;
  cv.console.lineBreak();
  cv.console.fileName(name);
  cv.console.text(texts::kFileExists);
  cv.console.bell();
  cv.console.flush();

  QuestionScope question(cv.keys);
  char answer = '-';  // the end of input answers as "-" does
  while (const auto key = cv.keys.nextKey()) {
    if (*key == '+' || *key == '-') {
      answer = *key;
      break;
    }
    cv.console.bell();
    cv.console.flush();
  }
  cv.console.put(answer);
  if (answer == '+') return true;
  cv.console.lineBreak();
  return false;
}

}  // namespace q19::fontconv
