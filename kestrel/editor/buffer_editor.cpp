// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/buffer_editor.h"

#include "kestrel/editor/editor_session.h"
#include "kestrel/kit/boxes.h"
#include "textui/key.h"
#include "textui/keyboard.h"

namespace q19::kestrel {
namespace {

namespace scan = textui::scan;

constexpr std::uint8_t kEscChar = 27;
constexpr std::uint8_t kTabChar = 9;

class BufferEditor {
 public:
  explicit BufferEditor(EditorSession& session) : s_(session), view_(session.view), screen_(session.screen) {}

  void ViewLevel();

 private:
  void EditLevel();
  void EditLevelKey(std::uint8_t scanCode);  // the extended keys of the edit level
  bool AddressJump();  // false: the editor ends
  void LineDown(bool editing);
  void LineUp(bool editing);
  // Home, PgUp, PgDn and End at either level; true when the key was one of them.
  bool PageKey(std::uint8_t scanCode);
  template <typename Move>
  void MoveCursor(Move move) {
    screen_.MarkCursorByte(view_, false);
    move(view_);
    screen_.MarkCursorByte(view_, true);
  }
  void EnterHexDigit(int digit);
  void EnterCharacter(std::uint8_t ch);
  void AfterEntry();

  textui::Key ReadKey() { return s_.ctx.Keyboard().ReadKey(); }
  DataBuffer& Buffer() { return s_.ctx.Buffer(); }

  EditorSession& s_;
  EditorView& view_;
  EditorScreen& screen_;
};

void BufferEditor::ViewLevel() {
  for (;;) {
    screen_.HideCursor();
    const textui::Key key = ReadKey();
    if (s_.ctx.Ending()) return;
    if (!key.Extended()) {
      if (key.ch == kEscChar) return;
      continue;
    }
    if (PageKey(key.scan)) continue;
    switch (key.scan) {
      case scan::kF2:
        if (!AddressJump()) return;
        break;
      case scan::kF3:
        if (!FillCommand(s_)) return;
        break;
      case scan::kF4:
        EditLevel();
        if (s_.ctx.Ending()) return;
        break;
      case scan::kF5:
        if (!MoveCommand(s_)) return;
        break;
      case scan::kF6:
        if (!PrintCommand(s_)) return;
        break;
      case scan::kUp:
        LineUp(false);
        break;
      case scan::kDown:
        LineDown(false);
        break;
      default:
        break;  // ignored without a sound
    }
  }
}

bool BufferEditor::PageKey(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::kHome:
      HomeView(view_);
      break;
    case scan::kPgUp:
      PageUp(view_);
      break;
    case scan::kPgDn:
      PageDown(view_);
      break;
    case scan::kEnd:
      EndView(view_, s_.ctx.Chip().size);
      break;
    default:
      return false;
  }
  s_.Redraw();
  return true;
}

void BufferEditor::LineDown(bool editing) {
  if (editing) screen_.MarkCursorByte(view_, false);
  if (view_.CurrentLine < kViewLines) {
    screen_.Highlight(view_.CurrentLine, false);
    ++view_.CurrentLine;
    screen_.Highlight(view_.CurrentLine, true);
  } else if (CanScrollDown(view_)) {
    // Taken off before the scroll, or the highlighted cells would move up with the text.
    screen_.Highlight(kViewLines, false);
    screen_.ScrollUp();
    view_.TopAddress += kLineBytes;
    screen_.DrawLine(view_, kViewLines);
    screen_.Highlight(kViewLines, true);
  }
  if (editing) screen_.MarkCursorByte(view_, true);
}

void BufferEditor::LineUp(bool editing) {
  if (editing) screen_.MarkCursorByte(view_, false);
  if (view_.CurrentLine > 1) {
    screen_.Highlight(view_.CurrentLine, false);
    --view_.CurrentLine;
    screen_.Highlight(view_.CurrentLine, true);
  } else if (CanScrollUp(view_)) {
    screen_.Highlight(1, false);
    screen_.ScrollDown();
    view_.TopAddress -= kLineBytes;
    screen_.DrawLine(view_, 1);
    screen_.Highlight(1, true);
  }
  if (editing) screen_.MarkCursorByte(view_, true);
}

bool BufferEditor::AddressJump() {
  const std::uint8_t field = screen_.Colours().FieldAttr;
  const HexAnswer answer =
      AskHexValue(s_.ctx, "", LineRow(view_.CurrentLine), 10, 5, "0", field, field);
  if (s_.ctx.Ending() || answer.kind == HexAnswer::Cancelled) return false;
  if (answer.kind == HexAnswer::Bad) {
    ShowErrorBox(s_.ctx, ErrorInAddress);
    return false;
  }
  JumpToAddress(view_, answer.value);
  s_.Redraw();
  return true;
}

void BufferEditor::EditLevel() {
  CursorToLineStart(view_);
  view_.EditMode = EntryMode::Hex;
  for (;;) {
    screen_.MarkCursorByte(view_, true);
    screen_.PlaceCursor(view_);
    const textui::Key key = ReadKey();
    if (s_.ctx.Ending() || key.ch == kEscChar) break;
    if (key.ch == kTabChar) {
      SwitchEntryMode(view_);
    } else if (key.Extended()) {
      EditLevelKey(key.scan);
    } else if (view_.EditMode == EntryMode::Text) {
      EnterCharacter(key.ch);
    } else if (const int digit = HexDigitValue(static_cast<char>(key.ch)); digit >= 0) {
      EnterHexDigit(digit);
    }  // other characters do nothing in hex mode
  }
  screen_.MarkCursorByte(view_, false);
  screen_.HideCursor();
}

void BufferEditor::EditLevelKey(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::kHome:
    case scan::kEnd:
      screen_.MarkCursorByte(view_, false);
      PageKey(scanCode);
      // The page has moved by now and the highlight has kept its line, so the cursor goes to the
      // start or end of that line at its new address.
      if (scanCode == scan::kHome)
        CursorToLineStart(view_);
      else
        CursorToLineEnd(view_);
      break;
    case scan::kPgUp:
    case scan::kPgDn:
      PageKey(scanCode);  // the cursor keeps its place in the line
      break;
    case scan::kUp:
      LineUp(true);
      break;
    case scan::kDown:
      LineDown(true);
      break;
    case scan::kLeft:
      MoveCursor(CursorLeft);
      break;
    case scan::kRight:
      MoveCursor(CursorRight);
      break;
    default:
      break;  // the function keys do nothing here
  }
}

void BufferEditor::EnterHexDigit(int digit) {
  const std::int32_t address = CursorAddress(view_);
  Buffer().PutBufferByte(address,
                         WithDigit(view_, Buffer().GetBufferByte(address), static_cast<std::uint8_t>(digit)));
  screen_.EchoDigit(view_, HexDigit(static_cast<unsigned>(digit)));  // upper case, as typed or not
  AfterEntry();
}

void BufferEditor::EnterCharacter(std::uint8_t ch) {
  Buffer().PutBufferByte(CursorAddress(view_), ch);  // exactly as typed
  screen_.DrawByte(view_, screen_.Colours().LineAttr);
  AfterEntry();
}

// The cursor moves on as for Right, except that an entry at the end of the line goes on to
// the first byte of the next line.
void BufferEditor::AfterEntry() {
  if (!OnLastDigit(view_)) {
    MoveCursor(CursorRight);
    return;
  }
  screen_.MarkCursorByte(view_, false);
  CursorToLineStart(view_);
  // At the end of the buffer LineDown moves nothing, and the cursor is back at the start of the
  // same line.
  LineDown(true);
}

}  // namespace

EditorColours EditorColoursOf(const KestrelContext& ctx) {
  // The shell's dump, line and value colours replace three of the defaults; the other attributes
  // stay as EditorColoursFor gives them.
  EditorColours colours = EditorColoursFor(ctx.IsColour);
  colours.DumpAttr = ctx.colours.dump;
  colours.LineAttr = ctx.colours.line;
  colours.FieldAttr = ctx.colours.value;
  return colours;
}

EditorSession::EditorSession(KestrelContext& context)
    : ctx(context), screen(context.Screen(), context.Buffer(), EditorColoursOf(context)) {}

bool StartBufferEditor(EditorSession& session) {
  session.screen.DrawKeyStrip();  // row 1 is not given back when the editor ends
  session.dataWindow = OpenWindow(session.ctx, FramedWindow(kDataWindow, kDataWindowBody, kDataWindowFrame,
                                                            kDataWindowFrame, " Data buffer "));
  if (!session.dataWindow) return false;  // the window error ends the program
  session.Redraw();
  session.screen.HideCursor();
  return true;
}

void RunViewLevel(EditorSession& session) { BufferEditor(session).ViewLevel(); }

void RunBufferEditor(KestrelContext& ctx) {
  EditorSession session(ctx);  // address 0 on line 1, whatever was shown the last time
  if (StartBufferEditor(session)) RunViewLevel(session);
}

}  // namespace q19::kestrel
