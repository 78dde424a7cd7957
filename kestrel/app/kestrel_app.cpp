// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/kestrel_app.h"

#include <string>

#include "kestrel/app/dispatch.h"
#include "kestrel/app/main_menu.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/status_line.h"
#include "project_version.h"
#include "textui/console.h"

namespace q19::kestrel {
namespace {

// Carries one run from display set-up to exit status. RunKestrel prepares the screen, buffer and
// settings, opens the menu and two windows, probes the card and hands over to RunMainLoop, which
// turns menu choices into commands until quit. The context is shared by all of them, and
// ctx.Ending() is how a request to end, raised deep inside a command, reaches the outer steps.
// Settings are written back only after a normal quit.
constexpr unsigned kSlideDelayMs = 30;
constexpr unsigned kAboutExplodeDelayMs = 30;
constexpr std::uint8_t kHintAttr = 0x4E;
constexpr int kHintRow = 24, kHintColumn = 9, kHintWidth = 29;

// The cursor goes to the top of a cleared screen, else below the picture that stays.
int EarlyEnd(KestrelContext& ctx, bool screenCleared = false) {
  ctx.Screen().SetCursor(screenCleared ? 1 : textui::kRows, 1);
  ctx.Screen().SetCursorVisible(true);
  ctx.console.Flush();
  return ctx.end.requested ? ctx.end.exitCode : 1;  // a signal ends with status 1
}

// An error box, then the cleared screen, and the end.
int EndWithBox(KestrelContext& ctx, std::string_view text) {
  ShowErrorBox(ctx, text);
  // Asked before EndProgram, so it tells whether the program was already ending while the box was
  // up. In that case the picture stays and the cursor goes to the last row.
  const bool clear = !ctx.Ending();
  if (clear) ctx.Screen().Clear();
  EndProgram(ctx, 0);
  return EarlyEnd(ctx, clear);
}

void DrawDesktop(KestrelContext& ctx) {
  textui::Screen& screen = ctx.Screen();
  screen.Clear();
  // One Fill covers the whole screen, because its count runs on from row to row. Monochrome keeps
  // the blank screen.
  if (ctx.IsColour) screen.Fill(1, 1, textui::kRows * textui::kColumns, DesktopCharacter, ctx.colours.desktop);
}

// Positions given to Write count from the window's corner: row 2, column 5 in a window at column
// 37, row 15 lands on screen row 17, column 42. An empty handle tells the caller to end.
ShellWindow OpenStartWindow(KestrelContext& ctx) {
  ShellWindow w = OpenWindow(ctx, FramedWindow({37, 15, 78, 23}, 0x70, 0x7F, ctx.colours.startHeader,
                                               " Select function from main menu "));
  if (!w) return w;
  w->Write(2, 5, "Press digit with function number", ctx.colours.label);
  w->Write(3, 20, "or", 0x70);
  w->Write(4, 6, "use arrow keys and press Enter", ctx.colours.label);
  w->Write(5, 20, "or", 0x70);
  w->Write(6, 14, "use your mouse", ctx.colours.label);
  return w;
}

// Opens at columns 43 to 65, rows 7 to 9 and slides up to the top right corner.
ShellWindow OpenVersionBox(KestrelContext& ctx) {
  textui::WindowStack& stack = ctx.console.Windows();
  // The shadow setting belongs to the stack that all windows share, so it is switched back on
  // below even when the box could not open.
  stack.SetShadow(false);
  const bool colour = ctx.IsColour;
  ShellWindow w = OpenWindow(ctx, FramedWindow({43, 7, 65, 9}, colour ? 0x1E : 0x0F, colour ? 0x1F : 0x0F,
                                               colour ? 0x17 : 0x07));
  if (w) {
    ctx.Screen().SetCursorVisible(false);
    w->WriteCentred(1, "Version " + std::string(kKestrelVersion), w->Colours().body);
    // Five steps of 3 columns right and 1 row up take columns 43-65 to 58-80 and rows 7-9 to 2-4.
    // A sixth would leave the 80 column screen.
    for (int step = 0; step < 5; ++step) {
      stack.Move(*w.Get(), 3, -1);
      ctx.Clock().Delay(kSlideDelayMs);
    }
  }
  stack.SetShadow(true);
  return w;
}

// The card does not answer: say so, wait for a key and end without saving.
int EndWithCardMissing(KestrelContext& ctx, ShellWindow& start, ShellWindow& version) {
  {
    // The inner block closes the warning before the two older windows, so they come off the screen
    // in reverse order of opening.
    ShellWindow w = OpenWindow(ctx, FramedWindow({21, 10, 62, 16}, ctx.colours.warningBody,
                                                 ctx.colours.warningFrame, ctx.colours.warningFrame, " Warning "));
    if (!w) return EarlyEnd(ctx);
    ctx.Screen().SetCursorVisible(false);
    w->Write(2, 13, "Hardware error", ctx.colours.warningBody);
    w->Write(3, 5, "Program terminated. Run CARDCHK.", ctx.colours.warningBody);
    w->Write(4, 14, "Press any key", 0xCF);
    ctx.Keyboard().ReadKey();
  }
  version.Close();
  start.Close();
  ctx.card.CardIdle();
  ctx.Screen().Clear();
  EndProgram(ctx, 0);
  return EarlyEnd(ctx, true);
}

void ShowAboutBox(KestrelContext& ctx) {
  textui::WindowStack& stack = ctx.console.Windows();
  stack.SetExplodeDelay(kAboutExplodeDelayMs);
  ShellWindow w = OpenWindow(ctx, FramedWindow({20, 8, 60, 17}, 0x1F, 0x17, 0x16));
  // The settings are already saved by now, so a box that fails to open just leaves the screen
  // cleared.
  if (!w) return;
  ctx.Screen().SetCursorVisible(false);
  w->WriteCentred(2, "EPROM programmer", 0x1E);
  w->WriteCentred(4, "version " + std::string(kKestrelVersion), 0x1F);
  w->WriteCentred(5, "Software of the Q19 programmer card", 0x17);
  w->WriteCentred(6, "for 27xx EPROMs, 8751 and 8755A", 0x17);
  w->WriteCentred(7, "Linux edition", 0x17);
  for (int step = 0; step < 6; ++step) {
    stack.Move(*w.Get(), -3, -1);
    ctx.Clock().Delay(kSlideDelayMs);
  }
  ctx.Screen().SetCursor(25, 1);
  ctx.Screen().SetCursorVisible(true);
  w.Release();  // the box stays on the screen after the program ends
}

// The row 24 cable hint of the chips that need the adapter.
void ShowCableHint(KestrelContext& ctx) {
  const std::uint8_t chip = ctx.settings.ChipIndex;
  if (chip == Chip8751) ctx.Screen().Write(kHintRow, kHintColumn, " Use additional cable \"8751\" ", kHintAttr);
  if (chip == Chip8755A) ctx.Screen().Write(kHintRow, kHintColumn, " Use additional cable \"8755\" ", kHintAttr);
}

}  // namespace

void RunMainLoop(KestrelContext& ctx, textui::Menu& menu) {
  textui::WindowStack& stack = ctx.console.Windows();
  do {
    // A command that ends the program is noticed here, before the menu is offered again.
    if (ctx.Ending()) return;
    stack.SetSound(ctx.settings.Option(Sound));  // an option changed last pass counts at once
    stack.SetExplode(ctx.settings.Option(Explode));
    if (ctx.Is8751) {
      menu.SetEnabled(ProtectionCode, true);
    } else {
      // The wipe must come before ShowCableHint, which puts the text back for the 8755A. The 8751
      // needs no wipe, since both hints fill the same 29 cells.
      ctx.Screen().Fill(kHintRow, kHintColumn, kHintWidth, DesktopCharacter, ctx.colours.desktop);
      menu.SetEnabled(ProtectionCode, false);
    }
    ShowCableHint(ctx);
    // Redrawn only after SetEnabled, so that the protection item appears in its new state.
    if (ctx.MenuRedrawPending) {
      menu.Redraw();
      ctx.MenuRedrawPending = false;
    }
    FlushKeyboard(ctx);
    // Done before every wait for a choice, so no command leaves the card powered while the menu
    // stands open.
    ctx.card.CardIdle();

    const textui::MenuChoice choice = menu.Choose();
    if (choice.failed) {
      FatalWindowError(ctx);
      return;
    }
    ctx.CommandCode = static_cast<std::uint8_t>(choice.key & 0xFF);
    if (choice.endKey == textui::keys::kEnter && !ctx.Ending()) {
      if (const DispatchEntry* entry = FindCommand(ctx.CommandCode)) {
        // Code 200 has no table entry, so quitting runs nothing here and simply fails the loop
        // condition.
        entry->run(ctx);
        if (entry->backToTop) menu.ResetToTop();
      }
    }
  } while (ctx.CommandCode != QuitCode);
}

int RunKestrel(KestrelContext& ctx, const std::filesystem::path& settingsPath) {
  textui::WindowStack& stack = ctx.console.Windows();
  // Comes first because the desktop, the windows and the menu take their colours from what is
  // chosen here.
  ChooseDisplay(ctx, ctx.console.IsColour() && !ctx.options.mono);
  stack.SetShadow(true);
  stack.SetShadowAttr(0x08);
  stack.SetExplode(false);  // the Explode option's start value
  ctx.MenuRedrawPending = false;
  SetVppIndex(ctx, 0);
  DrawDesktop(ctx);

  ctx.dataBuffer = DataBuffer::AllocateBuffer();
  if (!ctx.dataBuffer) return EndWithBox(ctx, "Not enough memory.");

  std::string error;
  switch (ReadSettingsFile(settingsPath, ctx.settings, error)) {
    case SettingsFileStatus::Ok: break;
    case SettingsFileStatus::NotFound: return EndWithBox(ctx, "File KESTREL.CFG is not found");
    case SettingsFileStatus::IoError:
      EndProgram(ctx, 1, "kestrel: " + error);
      return EarlyEnd(ctx);
  }
  SetChipIndex(ctx, ctx.settings.ChipIndex);  // the card learns the type the file holds
  ShowStatusLine(ctx);
  // Must match the chip type before the first pass: the loop reads it for the protection item, and
  // SetChipType compares the old value with the new one.
  ctx.Is8751 = ctx.settings.ChipIndex == Chip8751;
  ctx.settings.SetOption(WriteWithVcc6, false);  // stored, but always starts Off

  auto menu = BuildMainMenu(ctx);
  ShellWindow start = OpenStartWindow(ctx);
  if (!start) return EarlyEnd(ctx);
  ShellWindow version = OpenVersionBox(ctx);
  if (!version) return EarlyEnd(ctx);

  if (!ctx.card.DetectCard()) return EndWithCardMissing(ctx, start, version);
  {
    // Whichever way the loop ends; after "C. Quit" this is the one idle that follows the
    // settings file.
    CardIdleGuard idle(ctx.card);
    RunMainLoop(ctx, *menu);
    // On an early end the windows stay up and the settings file is not touched.
    if (!ctx.Ending()) {
      menu.reset();  // takes the menu off the screen
      version.Close();
      start.Close();
      if (!WriteSettingsFile(settingsPath, ctx.settings, error)) EndProgram(ctx, 1, "kestrel: " + error);
    }
  }
  // Also catches a failed save just above, which ends with status 1 and no about box.
  if (ctx.Ending()) return EarlyEnd(ctx);

  ctx.Screen().Clear();
  ShowAboutBox(ctx);
  ctx.console.Flush();
  return 0;
}

}  // namespace q19::kestrel
