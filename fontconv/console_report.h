// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's console texts for what a reader or writer reports, exactly as the converter
// has always shown them: the heading, the list of codes with the messages between them, and
// the line that ends the file.
#pragma once

#include <string_view>

#include "fontconv/converter.h"
#include "fontconv/report.h"

namespace q19::fontconv {

// `kind` follows the name in the heading: " (LaserJet)", " (Text)" or the build's label.
void PrintReadReport(Converter& cv, std::string_view name, std::string_view kind, const ReadReport& report);
void PrintWriteReport(Converter& cv, std::string_view name, std::string_view kind, const WriteReport& report);

}  // namespace q19::fontconv
