// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a LaserJet soft font, read into the store and written back in every format.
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
  (void)HasLaserJetHeader(probe);
  InFile file = InFile::FromBytes(bytes);
  ReadLaserJetFontFrom(cv, "font", file);
  if (!cv.store.readFailed) MergeDescriptor(cv.store, false);

  OutFile lj = OutFile::InMemory(), text = OutFile::InMemory(), screen = OutFile::InMemory();
  WriteLaserJetFontTo(cv, "out", lj);
  WriteTextFontTo(cv, "out", text);
  WriteScreenFontTo(cv, "out", screen, {8, 16}, kVga16.label);

  // What was written reads back as the same glyphs.
  if (!cv.store.readFailed) {
    Converter again(kVga16, console, keys);
    InFile back = InFile::FromBytes(lj.Memory());
    ReadLaserJetFontFrom(again, "back", back);
    if (again.store.readFailed || again.store.slots != cv.store.slots) __builtin_trap();
  }
  return 0;
}
