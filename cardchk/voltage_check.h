// SPDX-License-Identifier: GPL-3.0-or-later
// The guided voltage check: 44 steps, each setting the card into a known state and
// colouring the pins the user should measure, one key per step.
#pragma once

#include "cardchk/cardchk_context.h"
#include "cardchk/check_steps.h"

namespace q19::cardchk {

// Performs one step's card operations in order. Opens the check window at the step that
// draws it and returns it; otherwise returns `window` unchanged.
textui::Window* RunCardSteps(CardchkContext& c, const CheckStep& step, textui::Window* window);

// Pre: the card is reset and the test window closed. Returns after the key of the last step
// or on Esc at any step, leaving the check window open.
void RunVoltageCheck(CardchkContext& c);

}  // namespace q19::cardchk
