// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of a text font file: ended by LF or CR LF (the CR is not part of the line).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "fontconv/file_io.h"

namespace q19::fontconv {

// A line holds at most 514 characters with its line end, so 513 without it.
inline constexpr std::size_t kMaxLineText = 513;

struct TextLine {
  std::string text;      // at most kMaxLineText characters
  bool tooLong = false;  // the line went on beyond them; the rest was read over
};

enum class LongLine { ReadOver, Stop };

// The next line; empty at the end of the file. A last line without a line end counts.
// A line too long is read over to its end, or with LongLine::Stop left where it was cut
// (so that a look at the first line of an endless stream ends).
std::optional<TextLine> ReadTextLine(InFile& file, LongLine longLine = LongLine::ReadOver);

}  // namespace q19::fontconv
