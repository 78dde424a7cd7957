// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/status_line.h"

#include <string>

#include "charset/cp866.h"
#include "kestrel/kit/context.h"
#include "textui/screen.h"

namespace q19::kestrel {

using charset::operator""_cp;

// Paints the whole row with the fill first, then writes the fields over it at fixed columns, so
// cells no text reaches keep the fill and nothing of an earlier, longer value survives. The fields
// go left to right, which lets a later one cut off one that runs long.
void ShowStatusLine(KestrelContext& ctx) {
  constexpr int row = 25;
  textui::Screen& screen = ctx.Screen();
  const ShellColours& c = ctx.colours;
  const std::string_view bar = "│"_cp;
  screen.Fill(row, 1, 80, 0xB2, c.statusFill);
  screen.Write(row, 1, "Current:", c.label);
  screen.Write(row, 9, bar, c.statusSeparator);
  screen.Write(row, 10, "Chip=", c.label);
  screen.Write(row, 15, ctx.ChipTexts().name, c.value);
  screen.Write(row, 22, bar, c.statusSeparator);
  screen.Write(row, 23, std::string(VppAt(ctx.VppIndex).label) + "v", c.value);
  screen.Write(row, 28, bar, c.statusSeparator);
  screen.Write(row, 29, ctx.settings.FileFormat == 0 ? "BIN" : "HEX", c.value);
  screen.Write(row, 32, bar, c.statusSeparator);
  screen.Write(row, 33, "File=", c.label);
  const std::string name = ctx.settings.DataFileNameText();
  // A long name runs on; the next field overwrites it from column 64.
  screen.Write(row, 38, name.empty() ? "?" : name, c.value);
  screen.Write(row, 64, bar, c.statusSeparator);
  screen.Write(row, 65, "Buffer size=", c.label);
  std::string kib = std::to_string(BufferSize / 1024);
  // Right-aligns the number in the three columns before the K: 64 becomes " 64", 128 stays as it
  // is. The size test keeps the unsigned subtraction from wrapping.
  kib.insert(0, kib.size() < 3 ? 3 - kib.size() : 0, ' ');
  screen.Write(row, 77, kib, c.value);
  screen.Write(row, 80, "K", c.value);
}

}  // namespace q19::kestrel
