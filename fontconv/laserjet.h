// SPDX-License-Identifier: GPL-3.0-or-later
// HP LaserJet soft fonts: a font descriptor block (ESC ) s n W) and per character its code
// (ESC * c n E) and its data block (ESC ( s n W). Behind the 26 descriptor bytes, inside the
// declared block where the printer ignores them, travel the BEFORE and BEHIND strings.
#pragma once

#include <cstdint>
#include <string>

#include "fontconv/converter.h"
#include "fontconv/file_io.h"
#include "fontconv/font_store.h"
#include "fontconv/report.h"

namespace q19::fontconv {

inline constexpr std::uint8_t kEsc = 0x1B;

struct EscapeNumber {
  std::int32_t value = -1;      // -1 when no digit came; else the digits taken in 16 bits
  std::uint8_t terminator = 0;  // the first byte that is no digit
};

// FileAbort when the file ends before the terminator.
IoStatus ReadEscapeNumber(InFile& file, EscapeNumber& number);

bool IsLaserJetFile(const std::string& name);
bool HasLaserJetHeader(InFile& file);

// Reads the file into the store's slots and file descriptor; sets store.readFailed.
ReadReport ReadLaserJet(FontStore& store, const CodeSet& allowed, InFile& file);
// Writes the output descriptor, its BEFORE and BEHIND and the allowed glyphs.
WriteReport WriteLaserJet(const FontStore& store, const CodeSet& allowed, OutFile& file);

// The converter's forms: the same, with the report on its console.
void ReadLaserJetFont(Converter& cv, const std::string& name);
void ReadLaserJetFontFrom(Converter& cv, const std::string& name, InFile& file);

void WriteLaserJetFont(Converter& cv, const std::string& name);
void WriteLaserJetFontTo(Converter& cv, const std::string& name, OutFile& file);

}  // namespace q19::fontconv
