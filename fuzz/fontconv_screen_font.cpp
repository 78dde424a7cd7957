// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a screen font, read and written back by one of the three builds (chosen by the
// first byte).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fontconv/screen_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::fontconv;
  if (size == 0) return 0;
  const Build* builds[] = {&kVga16, &kEga, &kCga};
  const Build& build = *builds[data[0] % 3];
  Console console(ConsoleEncoding::Cp866);
  ScriptedKeys keys("");
  Converter cv(build, console, keys);
  InFile file = InFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  ReadScreenFontFrom(cv, "font", file, {build.cellWidth, build.cellHeight}, build.label);
  if (!cv.store.readFailed) MergeDescriptor(cv.store, false);
  OutFile out = OutFile::InMemory();
  WriteScreenFontTo(cv, "out", out, {build.cellWidth, build.cellHeight}, build.label);
  if (out.Memory().size() != 256u * build.cellHeight) __builtin_trap();
  return 0;
}
