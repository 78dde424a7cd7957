// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/dispatch.h"

#include <algorithm>
#include <array>

#include "kestrel/app/shell_commands.h"
#include "kestrel/buffer/file_commands.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/editor/buffer_editor.h"

namespace q19::kestrel {
namespace {

// One line per code; codes 10, 50, 60 and 90 only open submenus, and 200 ends the loop.
constexpr std::array kTable = {
    DispatchEntry{11, ReadAllContents, true},
    DispatchEntry{12, ReadPartial, true},
    DispatchEntry{20, WriteChip, false},
    DispatchEntry{30, BlankCheck, false},
    DispatchEntry{40, RunBufferEditor, false},
    DispatchEntry{51, SetChipType, true},
    DispatchEntry{52, SetChipType, true},
    DispatchEntry{53, SetChipType, true},
    DispatchEntry{54, SetChipType, true},
    DispatchEntry{55, SetChipType, true},
    DispatchEntry{56, SetChipType, true},
    DispatchEntry{57, SetChipType, true},
    DispatchEntry{58, SetChipType, true},
    DispatchEntry{59, SetChipType, true},
    DispatchEntry{61, ReadDataFile, true},
    DispatchEntry{62, ReadDataFile, true},
    DispatchEntry{63, ReadDataFile, true},
    DispatchEntry{70, SaveDataFile, false},
    DispatchEntry{80, CompareWithBuffer, false},
    DispatchEntry{91, SetFileFormat, true},
    DispatchEntry{92, SetFileFormat, true},
    DispatchEntry{100, SetOptionFromMenu, false},
    DispatchEntry{110, SetProtection, false},
};

}  // namespace

const DispatchEntry* FindCommand(std::uint8_t code) {
  const auto it = std::find_if(kTable.begin(), kTable.end(),
                               [code](const DispatchEntry& e) { return e.code == code; });
  return it == kTable.end() ? nullptr : &*it;
}

}  // namespace q19::kestrel
