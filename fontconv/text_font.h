// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of a font, for editing in any text editor: descriptor lines "Key = value",
// BEFORE and BEHIND token lines, and per character a "----------" header line with its
// values followed by its rows of "." and "*".
#pragma once

#include <string>

#include "fontconv/converter.h"
#include "fontconv/file_io.h"
#include "fontconv/font_store.h"
#include "fontconv/report.h"

namespace q19::fontconv {

bool IsTextFontFile(const std::string& name);
bool LooksLikeTextFont(InFile& file);

// Reads the file into the store's slots and file descriptor; sets store.readFailed.
ReadReport ReadText(FontStore& store, const CodeSet& allowed, InFile& file);
// Writes the output descriptor, BEFORE, BEHIND and the allowed glyphs as text.
WriteReport WriteText(const FontStore& store, const CodeSet& allowed, OutFile& file);

// The converter's forms: the same, with the report on its console.
void ReadTextFont(Converter& cv, const std::string& name);
void ReadTextFontFrom(Converter& cv, const std::string& name, InFile& file);

void WriteTextFont(Converter& cv, const std::string& name);
void WriteTextFontTo(Converter& cv, const std::string& name, OutFile& file);

}  // namespace q19::fontconv
