// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/font.h"

namespace q19::font {

// Names the font formats and places a console cell's baseline; a value outside the enum gives "?".
std::string_view FormatName(Format format) {
  switch (format) {
    case Format::LaserJet: return "LaserJet";
    case Format::Text: return "text";
    case Format::Screen: return "screen";
    case Format::Psf: return "PSF";
    case Format::Bdf: return "BDF";
    case Format::Pcf: return "PCF";
    case Format::Outline: return "outline";
  }
  return "?";
}

// The quarter is rounded down: height 16 gives ascent 12, height 14 gives 14 - 3 = 11.
Cell ConsoleCell(int width, int height) { return {width, height, height - height / 4}; }

}  // namespace q19::font
