// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/dispatch.h"

#include <algorithm>
#include <array>

#include "chipio/chip_types.h"
#include "kestrel/app/shell_commands.h"
#include "kestrel/buffer/file_commands.h"
#include "kestrel/card/chip_commands.h"
#include "kestrel/editor/buffer_editor.h"

namespace q19::kestrel {
namespace {

// The commands that serve several codes, each with the argument its code stands for.
template <std::uint8_t kChipIndex>
void ChipTypeCommand(KestrelContext& ctx) { SetChipType(ctx, kChipIndex); }
template <LoadMode kMode>
void LoadCommand(KestrelContext& ctx) { LoadDataFile(ctx, kMode); }
template <std::uint8_t kFileFormat>
void FileFormatCommand(KestrelContext& ctx) { SetFileFormat(ctx, kFileFormat); }

// One line per code; codes 10, 50, 60 and 90 only open submenus, and 200 ends the loop.
// Codes 51 to 59 are the chip types in menu order.
constexpr std::array kTable = {
    DispatchEntry{11, ReadAllContents, true},
    DispatchEntry{12, ReadPartial, true},
    DispatchEntry{20, WriteChip, false},
    DispatchEntry{30, BlankCheck, false},
    DispatchEntry{40, RunBufferEditor, false},
    DispatchEntry{51, ChipTypeCommand<0>, true},
    DispatchEntry{52, ChipTypeCommand<1>, true},
    DispatchEntry{53, ChipTypeCommand<2>, true},
    DispatchEntry{54, ChipTypeCommand<3>, true},
    DispatchEntry{55, ChipTypeCommand<4>, true},
    DispatchEntry{56, ChipTypeCommand<5>, true},
    DispatchEntry{57, ChipTypeCommand<6>, true},
    DispatchEntry{58, ChipTypeCommand<7>, true},
    DispatchEntry{59, ChipTypeCommand<8>, true},
    DispatchEntry{61, LoadCommand<LoadMode::AllBytes>, true},
    DispatchEntry{62, LoadCommand<LoadMode::OddBytes>, true},
    DispatchEntry{63, LoadCommand<LoadMode::EvenBytes>, true},
    DispatchEntry{70, SaveDataFile, false},
    DispatchEntry{80, CompareWithBuffer, false},
    DispatchEntry{91, FileFormatCommand<0>, true},  // Binary
    DispatchEntry{92, FileFormatCommand<1>, true},  // Intel HEX
    DispatchEntry{100, SetOptionFromMenu, false},
    DispatchEntry{110, SetProtection, false},
};
static_assert(chipio::ChipTypeCount == 9, "one code from 51 on for each chip type");

}  // namespace

const DispatchEntry* FindCommand(std::uint8_t code) {
  const auto it = std::find_if(kTable.begin(), kTable.end(),
                               [code](const DispatchEntry& e) { return e.code == code; });
  return it == kTable.end() ? nullptr : &*it;
}

}  // namespace q19::kestrel
