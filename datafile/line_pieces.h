// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests and fuzz targets of reading a record file a piece at a time: a text handed
// over in pieces that end after every `every`-th line end, never between a CR and its LF.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafile/file_format_lines.h"

namespace q19::datafile {

class LinePieces final : public TextPieces {
 public:
  LinePieces(std::string_view text, unsigned every) : rest_(text), every_(every) {}
  bool Next(std::string_view& piece) override {
    if (rest_.empty()) return false;
    std::size_t cut = 0;
    for (unsigned ends = 0; cut < rest_.size() && ends < every_; ++cut) {
      const bool crlf = rest_[cut] == '\r' && cut + 1 < rest_.size() && rest_[cut + 1] == '\n';
      if ((rest_[cut] == '\n' || rest_[cut] == '\r') && !crlf) ++ends;
    }
    piece = rest_.substr(0, cut);
    rest_.remove_prefix(cut);
    return true;
  }

 private:
  std::string_view rest_;
  unsigned every_;
};

}  // namespace q19::datafile
