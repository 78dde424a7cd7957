// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/menu.h"

#include <algorithm>

namespace q19::textui {

namespace {

// Letters compare in either case: Latin and the Cyrillic of code page 866.
std::uint8_t Upper(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 0x20);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<std::uint8_t>(c - 0x20);
  // The small Cyrillic letters lie in two runs at different distances from their capitals: 0xA0
  // becomes 0x80, but 0xE0 becomes 0x90. One shared offset would turn half of them into other
  // characters.
  if (c >= 0xE0 && c <= 0xEF) return static_cast<std::uint8_t>(c - 0x50);
  if (c == 0xF1) return 0xF0;
  return c;
}

bool Inside(const Rect& r, int row, int column) {
  return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
}

}  // namespace

// The header is a view into the caller's text, so the constructor copies it into header_ and
// empties the view. Spec() therefore gives an empty header, and the code here reads header_
// instead.
Submenu::Submenu(const SubmenuSpec& spec) : spec_(spec), header_(spec.header) {
  spec_.header = {};
}

Submenu& Submenu::AddItem(const MenuItemSpec& item) {
  int pos = item.displayPos;
  if (pos <= 0) {
    pos = 1;
    for (const auto& i : items_) pos = std::max(pos, i.displayPos + 1);
  }
  items_.push_back(Item{std::string(item.text), pos, item.selectPos, item.key, std::string(item.help), true, nullptr});
  return *this;
}

Submenu& Submenu::AddSubmenu(const SubmenuSpec& spec) {
  if (items_.empty()) AddItem({});  // a submenu needs an owner; keep the tree sound
  // The child lives on the heap, so the returned reference stays valid when items_ grows. A second
  // call for the same item destroys its earlier child and everything below it.
  items_.back().child.reset(new Submenu(spec));
  return *items_.back().child;
}

// The first match wins, whether enabled or not. Nothing is drawn here.
bool Submenu::SetHighlight(std::uint32_t key) {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].key == key) {
      highlight_ = i;
      return true;
    }
  return false;
}

std::uint32_t Submenu::HighlightedKey() const { return items_.empty() ? 0 : items_[highlight_].key; }

// The corners are inclusive, so frame, blank, text, blank and frame take width + 4 columns and the
// right edge is column + width + 3. At column 1 with a longest text of 22 characters it is column
// 26. The height comes from the largest display position, so gaps between items stay as blank
// lines.
Rect Submenu::Outer() const {
  int width = static_cast<int>(header_.size());
  int height = 0;
  for (const auto& item : items_) {
    width = std::max(width, static_cast<int>(item.text.size()));
    height = std::max(height, item.displayPos);
  }
  // A blank on each side of the texts, then the frame.
  return {spec_.column, spec_.row, spec_.column + width + 3, spec_.row + std::max(height, 1) + 1};
}

int Submenu::ItemRow(const Item& item) const { return spec_.row + item.displayPos; }

Menu::Menu(Console& console, const SubmenuSpec& top) : console_(console), top_(new Submenu(top)) {}

// This goes through console_, so the console must outlive the menu.
Menu::~Menu() { Erase(); }

bool Menu::OpenSubmenu(Submenu& sub) {
  const SubmenuSpec& s = sub.spec_;
  WindowSpec spec;
  spec.outer = sub.Outer();
  spec.colours = {s.colours[kMenuItem], s.colours[kMenuFrame], s.colours[kMenuHeader]};
  spec.header = sub.header_;
  spec.frame = s.frame;
  spec.effects = PopupEffects{s.shadow, s.colours[kMenuShadow], s.explode, s.explodeDelayMs, s.sound};
  Window* window = console_.Windows().Open(spec);
  // Until the window exists no menu state has changed, so a failed open leaves the open path as it
  // was.
  if (window == nullptr) return false;
  sub.windowId_ = window->Id();
  // The help row is saved just once, as the top level opens and before DrawHelp paints it. Saving
  // it for deeper submenus would store the menu's own help text.
  if (open_.empty() && helpRow_ >= 1 && helpRow_ <= kRows) {
    helpUnder_.clear();
    for (int column = 1; column <= kColumns; ++column) helpUnder_.push_back(console_.Screen().Cell(helpRow_, column));
  }
  open_.push_back(&sub);
  DrawSubmenu(sub);
  return true;
}

void Menu::CloseTopSubmenu() {
  if (open_.empty()) return;
  Submenu* sub = open_.back();
  console_.Windows().Close(sub->windowId_);
  // The highlight is left alone, so a submenu opened again starts on the item where it was left.
  sub->windowId_ = 0;
  open_.pop_back();
}

void Menu::ResetToTop() {
  while (open_.size() > 1) CloseTopSubmenu();
  if (!open_.empty()) DrawHelp();
}

void Menu::Erase() {
  while (!open_.empty()) CloseTopSubmenu();
  if (!helpUnder_.empty())
    for (int column = 1; column <= kColumns; ++column)
      console_.Screen().Put(helpRow_, column, helpUnder_[static_cast<std::size_t>(column - 1)]);
  // An empty copy means there is nothing to give back, so a second Erase, such as the
  // destructor's, does nothing.
  helpUnder_.clear();
}

void Menu::Redraw() {
  for (Submenu* sub : open_) DrawSubmenu(*sub);
  DrawHelp();
}

void Menu::DrawSubmenu(Submenu& sub) {
  for (std::size_t i = 0; i < sub.items_.size(); ++i) DrawItem(sub, i);
}

void Menu::DrawItem(Submenu& sub, std::size_t index) {
  Window* window = console_.Windows().Find(sub.windowId_);
  if (window == nullptr) return;
  const Item& item = sub.items_[index];
  const MenuColours& c = sub.spec_.colours;
  const bool highlighted = index == sub.highlight_;
  // Disabled comes before selected: SetEnabled does not move the highlight, so it can rest on a
  // disabled item.
  const std::uint8_t attr = !item.enabled ? c[kMenuDisabled] : highlighted ? c[kMenuSelected] : c[kMenuItem];
  const int row = item.displayPos;
  // The whole line is blanked first, so a shorter text leaves no remains of a longer one.
  window->Fill(row, 1, window->Width(), ' ', attr);
  window->Write(row, 2, item.text, attr);
  // The text starts in window column 2, so select position 1 is column 2, hence 1 + selectPos. The
  // range check keeps the colour change within the text.
  if (item.enabled && !highlighted && item.selectPos >= 1 && item.selectPos <= static_cast<int>(item.text.size()))
    window->ChangeAttr(row, 1 + item.selectPos, 1, c[kMenuHotKey]);
}

void Menu::DrawHelp() {
  if (helpRow_ < 1 || helpRow_ > kRows || open_.empty()) return;
  const Submenu& sub = *open_.back();
  const std::uint8_t attr = sub.spec_.colours[kMenuHelp];
  Screen& screen = console_.Screen();
  screen.Fill(helpRow_, 1, kColumns, ' ', attr);
  if (!sub.items_.empty()) {
    const std::string& help = sub.items_[sub.highlight_].help;
    // The text is cut at the row's width because Screen::Write would run on into the next row.
    screen.Write(helpRow_, 1, std::string_view(help).substr(0, kColumns), attr);
  }
}

void Menu::MoveHighlight(Submenu& sub, int direction, bool fromEnd) {
  const std::size_t n = sub.items_.size();
  if (n == 0) return;
  // Adding n before taking 1 keeps the unsigned index from going below zero: with 9 items, up from
  // index 0 gives (0 + 9 - 1) % 9 = 8.
  const auto next = [&](std::size_t i) { return direction > 0 ? (i + 1) % n : (i + n - 1) % n; };
  const std::size_t old = sub.highlight_;
  // With fromEnd the direction also picks the end: +1 searches down from the first item, -1
  // searches up from the last.
  std::size_t at = fromEnd ? (direction > 0 ? 0 : n - 1) : next(old);
  // At most n steps are tried, so the search ends even when every item is disabled, and the
  // highlight then stays put.
  for (std::size_t tries = 0; tries < n && !sub.items_[at].enabled; ++tries) at = next(at);
  if (!sub.items_[at].enabled) return;
  sub.highlight_ = at;
  DrawItem(sub, old);
  DrawItem(sub, at);
}

bool Menu::Activate(Submenu& sub, std::size_t index, MenuChoice& choice) {
  Item& item = sub.items_[index];
  if (!item.enabled) return false;
  if (sub.highlight_ != index) {
    const std::size_t old = sub.highlight_;
    sub.highlight_ = index;
    DrawItem(sub, old);
    DrawItem(sub, index);
    DrawHelp();  // a hot key or a click: the help row names what runs
  }
  // False tells Choose to go on reading keys, now in the submenu if it opened. An item whose child
  // is empty is chosen like one without a child.
  if (item.child && !item.child->items_.empty()) {
    OpenSubmenu(*item.child);
    return false;
  }
  choice.key = item.key;
  choice.endKey = keys::kEnter;
  return true;
}

bool Menu::HandleHotKey(Submenu& sub, std::uint8_t ch, MenuChoice& choice) {
  for (std::size_t i = 0; i < sub.items_.size(); ++i) {
    const Item& item = sub.items_[i];
    // Disabled items are passed over before comparing, so a later enabled item with the same hot
    // key can still be reached.
    if (!item.enabled || item.selectPos < 1 || item.selectPos > static_cast<int>(item.text.size())) continue;
    if (Upper(static_cast<std::uint8_t>(item.text[static_cast<std::size_t>(item.selectPos - 1)])) == Upper(ch))
      return Activate(sub, i, choice);
  }
  return false;
}

bool Menu::HandleClick(const Key& key, MenuChoice& choice) {
  // The deepest open submenu under the pointer takes the click.
  for (std::size_t level = open_.size(); level-- > 0;) {
    Submenu& sub = *open_[level];
    const Window* window = console_.Windows().Find(sub.windowId_);
    // The open window's own rectangle is preferred, since Outer() is worked out from the present
    // texts, which SetItemText may have changed since opening.
    const Rect r = window != nullptr ? window->Outer() : sub.Outer();
    if (!Inside(r, key.mouseRow, key.mouseColumn)) continue;
    while (open_.size() > level + 1) CloseTopSubmenu();
    for (std::size_t i = 0; i < sub.items_.size(); ++i)
      if (sub.ItemRow(sub.items_[i]) == key.mouseRow && key.mouseColumn > r.left && key.mouseColumn < r.right)
        return Activate(sub, i, choice);
    // A click on the frame or a blank line chooses nothing, but the deeper submenus have been
    // closed by then.
    return false;
  }
  return false;
}

MenuChoice Menu::Choose() {
  // Clicks arrive as keys only while this object lives, so every return from Choose ends that.
  const MouseWanted clicks(console_.Keyboard());
  MenuChoice choice;
  if (open_.empty() && !OpenSubmenu(*top_)) {
    choice.failed = true;
    choice.endKey = keys::kEsc;
    return choice;
  }
  // Items may have been enabled, disabled or renamed since the last call, while the submenus
  // stayed open.
  Redraw();
  for (;;) {
    // The deepest submenu is fetched anew each round because the last key may have opened or
    // closed one.
    Submenu& sub = *open_.back();
    DrawHelp();
    const Key key = console_.Keyboard().ReadKey();
    bool done = false;
    if (key.Extended()) {
      switch (key.scan) {
        case scan::kUp: MoveHighlight(sub, -1, false); break;
        case scan::kDown: MoveHighlight(sub, +1, false); break;
        case scan::kHome:
        case scan::kPgUp: MoveHighlight(sub, +1, true); break;
        case scan::kEnd:
        case scan::kPgDn: MoveHighlight(sub, -1, true); break;
        case scan::kRight:
          if (!sub.items_.empty()) {
            Item& item = sub.items_[sub.highlight_];
            // Unlike Enter, Right never chooses an item that has no submenu to open.
            if (item.enabled && item.child && !item.child->items_.empty()) OpenSubmenu(*item.child);
          }
          break;
        case scan::kLeft:
          if (open_.size() > 1) CloseTopSubmenu();
          break;
        case scan::kMouseClick: done = HandleClick(key, choice); break;
        default: break;
      }
    } else if (key == keys::kEsc) {
      if (open_.size() > 1) {
        CloseTopSubmenu();
        continue;
      }
      choice.key = top_->HighlightedKey();
      choice.endKey = keys::kEsc;
      return choice;
    } else if (key == keys::kEnter) {
      if (!sub.items_.empty()) done = Activate(sub, sub.highlight_, choice);
    } else {
      done = HandleHotKey(sub, key.ch, choice);
    }
    if (done) return choice;
  }
}

template <typename Visit>
bool Menu::VisitItems(Visit visit) {
  // An explicit stack replaces recursion. All items of a submenu are visited before those of its
  // children, and the child added last comes first. With duplicate keys, FindItem thus prefers the
  // top level.
  std::vector<Submenu*> todo{top_.get()};
  while (!todo.empty()) {
    Submenu* sub = todo.back();
    todo.pop_back();
    for (auto& item : sub->items_) {
      if (visit(item)) return true;
      if (item.child) todo.push_back(item.child.get());
    }
  }
  return false;
}

Menu::Item* Menu::FindItem(std::uint32_t key) {
  Item* found = nullptr;
  VisitItems([&](Item& item) {
    // The pointer leads into items_, so it must not be kept across an AddItem on that submenu.
    if (item.key == key) found = &item;
    return found != nullptr;
  });
  return found;
}

bool Menu::SetEnabled(std::uint32_t key, bool enabled) {
  bool any = false;
  VisitItems([&](Item& item) {
    if (item.key == key) {
      item.enabled = enabled;
      any = true;
    }
    return false;  // every item with the key
  });
  return any;
}

bool Menu::IsEnabled(std::uint32_t key) const {
  Item* item = const_cast<Menu*>(this)->FindItem(key);
  return item != nullptr && item->enabled;
}

bool Menu::SetItemText(std::uint32_t key, std::string_view text) {
  Item* item = FindItem(key);
  if (item == nullptr) return false;
  // Only the first item found changes, whereas SetEnabled reaches every item with the key.
  item->text = std::string(text);
  return true;
}

}  // namespace q19::textui
