// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a text font, read into the store and written back in every format.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::fontconv;
  Console console(ConsoleEncoding::Cp866);
  ScriptedKeys keys("");
  Converter cv(kVga16, console, keys);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  InFile probe = InFile::FromBytes(bytes);
  (void)LooksLikeTextFont(probe);
  InFile file = InFile::FromBytes(bytes);
  ReadTextFontFrom(cv, "font", file);
  if (!cv.store.readFailed) MergeDescriptor(cv.store, false);

  OutFile lj = OutFile::InMemory(), text = OutFile::InMemory(), screen = OutFile::InMemory();
  WriteLaserJetFontTo(cv, "out", lj);
  WriteTextFontTo(cv, "out", text);
  WriteScreenFontTo(cv, "out", screen, {8, 16}, kVga16.label);

  // The text written reads back as the same glyphs.
  Converter again(kVga16, console, keys);
  InFile back = InFile::FromBytes(text.Memory());
  ReadTextFontFrom(again, "back", back);
  for (std::size_t code = 0; code < 256; ++code)
    if (cv.store.slots[code] && cv.store.slots[code] != again.store.slots[code]) __builtin_trap();
  return 0;
}
