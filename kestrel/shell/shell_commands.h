// The commands the shell runs itself: the whole-chip and partial reads' ranges, the chip
// type, the file format and the setting of an option.
#pragma once

namespace q19::kestrel {

struct KestrelContext;

void ReadAllContents(KestrelContext& ctx);      // code 11
void ReadPartial(KestrelContext& ctx);          // code 12: the prompts, then the read
void SetChipType(KestrelContext& ctx);          // codes 51 to 59
void SetFileFormat(KestrelContext& ctx);        // codes 91 and 92
void SetOptionFromMenu(KestrelContext& ctx);    // code 100

}  // namespace q19::kestrel
