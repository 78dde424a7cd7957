// SPDX-License-Identifier: GPL-3.0-or-later
// The self-test program's straight sequence: attention box, banner, the three automatic
// tests, then the voltage check or the "defective" verdict, and the orderly end.
#pragma once

#include "cardchk/cardchk_context.h"

namespace q19::cardchk {

inline constexpr textui::Rect kAttentionRect{20, 10, 62, 16};
inline constexpr textui::Rect kTestWindowRect{10, 5, 70, 15};

enum class TestOutcome {
  Passed,     // the voltage check follows
  Defective,  // the verdict follows
  Stopped,    // Esc after a test 03 message: straight to the end
};

// Tests 01 to 03 in the open test window, each writing its lines there.
TestOutcome RunAutomaticTests(CardchkContext& c, textui::Window& testWindow);

// The whole program from the first reset to the sweep of tones; the card is reset and the
// speaker silent when it returns.
void RunCardchk(CardchkContext& c);

}  // namespace q19::cardchk
