// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/converter.h"

#include "fontconv/file_io.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

// Lays out the code list and the message forms shared by readers and writers, and asks before a
// file is replaced. The messages and the heading begin with a line break, so they can follow an
// open line.
void ProgressList::Add(int code) {
  // From column 1, n codes bring the column to 4n: 3 for the first, then 4 for each with its
  // space. Twenty reach 80, and the next code breaks the line.
  if (column_ >= kNewLine) {
    console_.LineBreak();
    column_ = 1;
  }
  if (column_ > 1) {
    console_.Put(' ');
    ++column_;
  }
  console_.Code3(code);
  column_ += 3;
}

void FileMessage(Converter& cv, std::string_view name, std::string_view text) {
  cv.console.LineBreak();
  cv.console.FileName(name);
  cv.console.Text(text);
  cv.console.Bell();
  cv.console.LineBreak();
}

void Message(Converter& cv, std::string_view text) {
  cv.console.LineBreak();
  cv.console.Text(text);
  cv.console.Bell();
  cv.console.LineBreak();
}

void Heading(Converter& cv, std::string_view verb, std::string_view name, std::string_view kind,
             std::string_view tail) {
  cv.console.LineBreak();
  cv.console.Text(verb);
  cv.console.FileName(name);
  cv.console.Text(kind);
  cv.console.Text(tail);
}

bool ConfirmOverwrite(Converter& cv, const std::string& name) {
  if (cv.switches.O != 0 || !FileExists(name)) return true;
  cv.console.LineBreak();
  cv.console.FileName(name);
  cv.console.Text(texts::kFileExists);
  cv.console.Bell();
  // The console buffers its output, so the question must be pushed out before waiting for a key.
  cv.console.Flush();

  QuestionScope question(cv.keys);
  char answer = '-';  // the end of input answers as "-" does
  while (const auto key = cv.keys.NextKey()) {
    if (*key == '+' || *key == '-') {
      answer = *key;
      break;
    }
    cv.console.Bell();
    cv.console.Flush();
  }
  cv.console.Put(answer);
  if (answer == '+') return true;
  // Only a refusal ends the line here; after + it stays open.
  cv.console.LineBreak();
  return false;
}

}  // namespace q19::fontconv
