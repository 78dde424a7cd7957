// SPDX-License-Identifier: GPL-3.0-or-later
// "6. Read data file" and "7. Write data to file": a data file loaded into the buffer or a
// buffer range saved, in the current file format (Binary or Intel HEX).
#pragma once

#include "datafile/binary_file.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {

struct KestrelContext;

// How a load ended: Cancelled by Escape in a prompt (or the program ending), Failed once an
// error box has said why (the bytes stored before a reader gave up stay).
enum class LoadEnd { Loaded, Cancelled, Failed };

// Finds the file (as typed, then along PATH), asks where to take it from and how much, and
// loads it; every way out closes what the command opened.
LoadEnd LoadDataFile(KestrelContext& ctx, LoadMode mode);
// Code 70: asks the name, the buffer start and the length, and writes the file; an
// existing file of that name is overwritten.
void SaveDataFile(KestrelContext& ctx);

}  // namespace q19::kestrel
