// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/text_lines.h"

namespace q19::fontconv {

std::optional<TextLine> ReadTextLine(InFile& file, LongLine longLine) {
  if (file.AtEnd()) return std::nullopt;
  TextLine line;
  bool pendingCr = false;  // a CR that ends the line if LF or the end of the file follows
  const auto keep = [&line](char c) {
    if (line.text.size() < kMaxLineText)
      line.text.push_back(c);
    else
      line.tooLong = true;
  };
  std::uint8_t b;
  while (!(line.tooLong && longLine == LongLine::Stop) && ReadByteOrFail(file, b) == IoStatus::Ok &&
         b != '\n') {
    if (pendingCr) keep('\r');
    pendingCr = b == '\r';
    if (!pendingCr) keep(static_cast<char>(b));
  }
  return line;
}

}  // namespace q19::fontconv
