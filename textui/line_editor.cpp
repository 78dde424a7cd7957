// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/line_editor.h"

#include <algorithm>

namespace q19::textui {

namespace {

constexpr std::size_t kMaxLength = 255;

bool Printable(const Key& key) { return !key.Extended() && key.ch >= 0x20 && key.ch != 0x7F; }

class FieldEditor {
 public:
  FieldEditor(Screen& screen, const LineEditSpec& spec, std::string_view preset)
      : screen_(screen),
        spec_(spec),
        width_(static_cast<std::size_t>(std::clamp(spec.width, 1, static_cast<int>(kMaxLength)))),
        length_(std::max(width_, static_cast<std::size_t>(std::clamp(spec.maxLength, 0, static_cast<int>(kMaxLength))))),
        fieldColumn_(spec.column + static_cast<int>(spec.prompt.size())),
        text_(preset.substr(0, length_)),
        cursor_(text_.size()) {}

  // True when the key ends the edit.
  bool Handle(const Key& key, bool& escaped) {
    if (key == keys::kEnter) return true;
    if (key == keys::kEsc) {
      escaped = true;
      return true;
    }
    if (Printable(key)) {
      if (fresh_) {
        text_.clear();
        cursor_ = 0;
      }
      Type(static_cast<char>(key.ch));
    } else if (key == keys::kBackspace) {
      if (cursor_ > 0) text_.erase(--cursor_, 1);
    } else if (key.Extended()) {
      switch (key.scan) {
        case scan::kLeft: cursor_ = cursor_ > 0 ? cursor_ - 1 : 0; break;
        case scan::kRight: cursor_ = std::min(cursor_ + 1, text_.size()); break;
        case scan::kHome: cursor_ = 0; break;
        case scan::kEnd: cursor_ = text_.size(); break;
        case scan::kDel:
          if (cursor_ < text_.size()) text_.erase(cursor_, 1);
          break;
        case scan::kIns: insert_ = !insert_; break;
        default: return false;  // not an editing key: the preset stays fresh
      }
    } else {
      return false;
    }
    fresh_ = false;
    return false;
  }

  void Draw() {
    // Past the end of a full text the cursor shows on its last character, so that a text
    // as long as the field is seen whole. Scroll only as far as needed to show it.
    const std::size_t shown = std::min(cursor_, length_ - 1);
    if (shown < first_) first_ = shown;
    if (shown >= first_ + width_) first_ = shown - width_ + 1;
    screen_.Write(spec_.row, spec_.column, spec_.prompt, spec_.promptAttr);
    for (std::size_t i = 0; i < width_; ++i) {
      const int column = fieldColumn_ + static_cast<int>(i);
      if (column > kColumns) break;
      if (first_ + i < text_.size()) {
        const auto ch = static_cast<std::uint8_t>(text_[first_ + i]);
        screen_.Put(spec_.row, column, {ch, ch < 0x20 ? spec_.controlAttr : spec_.textAttr});
      } else {
        screen_.Put(spec_.row, column, {' ', spec_.textAttr});
      }
    }
    screen_.SetCursor(spec_.row, std::min(fieldColumn_ + static_cast<int>(shown - first_), kColumns));
  }

  std::string Text() const { return text_; }

 private:
  void Type(char c) {
    if (insert_ || cursor_ >= text_.size()) {
      if (text_.size() >= length_) return;  // full: the key is refused
      text_.insert(cursor_, 1, c);
    } else {
      text_[cursor_] = c;
    }
    ++cursor_;
  }

  Screen& screen_;
  const LineEditSpec& spec_;
  std::size_t width_;
  std::size_t length_;  // the text's greatest length, at least width_
  int fieldColumn_;
  std::string text_;
  std::size_t cursor_;  // 0 to text_.size(): Backspace at the end of a full text takes its last character
  std::size_t first_ = 0;  // the text's character in the field's first cell
  bool insert_ = true;
  bool fresh_ = true;  // the preset is untouched: a printable key replaces it
};

}  // namespace

LineEditResult EditLine(Screen& screen, Keyboard& keyboard, const LineEditSpec& spec, std::string_view preset) {
  FieldEditor field(screen, spec, preset);
  const bool cursorWasVisible = screen.CursorVisible();
  screen.SetCursorVisible(true);
  LineEditResult result;
  for (;;) {
    field.Draw();
    if (field.Handle(keyboard.ReadKey(), result.escaped)) break;
  }
  field.Draw();
  screen.SetCursorVisible(cursorWasVisible);
  result.text = field.Text();
  return result;
}

}  // namespace q19::textui
