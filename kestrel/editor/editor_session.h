// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the buffer editor: its state, its screen and its data window, shared by the
// view level, the edit level and the range commands.
#pragma once

#include "kestrel/editor/editor_screen.h"
#include "kestrel/editor/editor_view.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/shell_window.h"

namespace q19::kestrel {

struct EditorSession {
  explicit EditorSession(KestrelContext& context);

  KestrelContext& ctx;
  EditorView view;
  EditorScreen screen;
  ShellWindow dataWindow;  // closing it ends the editor's picture

  void Redraw() { screen.Redraw(view); }
};

// Entering: the key strip, the data window with the dump, the cursor hidden. False when
// the window could not be opened (the program is then ending).
bool StartBufferEditor(EditorSession& session);
// The view level, until the editor ends; the caller's session then closes the window.
void RunViewLevel(EditorSession& session);

// The editor's colours: the shell's entries for the dump, the line and the fields, the
// editor's own for the rest.
EditorColours EditorColoursOf(const KestrelContext& ctx);

// The range commands of the view level. True: back to the view level. False: the editor
// ends (Esc in a field, or a value refused with its message).
bool FillCommand(EditorSession& session);
bool MoveCommand(EditorSession& session);
bool PrintCommand(EditorSession& session);

}  // namespace q19::kestrel
