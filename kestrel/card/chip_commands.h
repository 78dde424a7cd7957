// SPDX-License-Identifier: GPL-3.0-or-later
// The chip commands the main menu dispatches. Each works on ctx.Range where it says so,
// powers the chip once and leaves the card idle; each returns at once when ctx.Ending().
#pragma once

#include <cstdint>

namespace q19::kestrel {

struct KestrelContext;

// Reads ctx.Range from the chip into the buffer.
void ReadChipRange(KestrelContext& ctx);
// Code 11: the whole chip from buffer address 0.
void ReadAllContents(KestrelContext& ctx);
// Code 12: the prompts, then the read.
void ReadPartial(KestrelContext& ctx);
// Code 30.
void BlankCheck(KestrelContext& ctx);
// Code 20: asks the range and the voltage, programs, then compares.
void WriteChip(KestrelContext& ctx);
// The comparison loop over ctx.Range (the end of a write, and code 80).
void CompareChip(KestrelContext& ctx);
// Code 80: asks the range, then CompareChip.
void CompareWithBuffer(KestrelContext& ctx);
// Code 100: the options menu; returns the key of the chosen On/Off item (100 + 2i for On,
// 101 + 2i for Off), or anything outside 100..107 when the user left it.
std::uint32_t RunOptionsMenu(KestrelContext& ctx);
// Code 110 (8751 only).
void SetProtection(KestrelContext& ctx);

}  // namespace q19::kestrel
