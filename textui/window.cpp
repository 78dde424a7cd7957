// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/window.h"

#include <algorithm>

#include "textui/text.h"

namespace q19::textui {

namespace {

bool OnScreen(int row, int column) { return row >= 1 && row <= kRows && column >= 1 && column <= kColumns; }

// Looks at the frame alone. A shadow may hang over the screen's edge, where `ShadowCells` drops
// the cells that are off it.
bool Fits(const Rect& r) {
  return r.left >= 1 && r.top >= 1 && r.right <= kColumns && r.bottom <= kRows && r.right > r.left &&
         r.bottom > r.top;
}

}  // namespace

Window::Window(Screen& screen, std::uint32_t id, const WindowSpec& spec, const PopupEffects& effects)
    : screen_(screen),
      id_(id),
      outer_(spec.outer),
      colours_(spec.colours),
      header_(spec.header),
      frame_(spec.frame),
      effects_(effects) {}

// The two loops share no cell. A window from column 10, row 5 to column 20, row 8 gets columns 21
// and 22 on rows 6 to 9, then columns 12 to 20 on row 9: 17 cells.
std::vector<std::pair<int, int>> Window::ShadowCells() const {
  std::vector<std::pair<int, int>> cells;
  if (!effects_.shadow) return cells;
  for (int row = outer_.top + 1; row <= outer_.bottom + 1; ++row)
    for (int column = outer_.right + 1; column <= outer_.right + 2; ++column)
      if (OnScreen(row, column)) cells.emplace_back(row, column);
  for (int column = outer_.left + 2; column <= outer_.right; ++column)
    if (OnScreen(outer_.bottom + 1, column)) cells.emplace_back(outer_.bottom + 1, column);
  return cells;
}

// Saving and restoring pair cells by their place in this list, so the order, `outer_` and the
// shadow setting must be the same at both times.
std::vector<std::pair<int, int>> Window::CoveredCells() const {
  std::vector<std::pair<int, int>> cells;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right; ++column) cells.emplace_back(row, column);
  const auto shadow = ShadowCells();
  cells.insert(cells.end(), shadow.begin(), shadow.end());
  return cells;
}

// Has to run before anything of the window is drawn, or the window's own cells would be saved as
// background.
void Window::SaveUnder() {
  under_.clear();
  for (auto [row, column] : CoveredCells()) under_.push_back(screen_.Cell(row, column));
}

void Window::RestoreUnder() {
  const auto cells = CoveredCells();
  for (std::size_t i = 0; i < cells.size() && i < under_.size(); ++i)
    screen_.Put(cells[i].first, cells[i].second, under_[i]);
}

// The shadow is left out: its characters belong to what lies beneath, so `PutBack` draws it
// afresh.
std::vector<Cell> Window::CaptureImage() const {
  std::vector<Cell> image;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right; ++column) image.push_back(screen_.Cell(row, column));
  return image;
}

void Window::PaintImage(const std::vector<Cell>& image) {
  std::size_t i = 0;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right && i < image.size(); ++column)
      screen_.Put(row, column, image[i++]);
}

void Window::DrawShadow() {
  for (auto [row, column] : ShadowCells())
    screen_.Put(row, column, {screen_.Cell(row, column).ch, effects_.shadowAttr});
}

// Clears the inside as well as drawing the border. The corners may go last because the lines stop
// short of them.
void Window::DrawFrame(Rect r, bool withHeader) {
  const std::uint8_t attr = colours_.frame;
  for (int column = r.left + 1; column < r.right; ++column) {
    screen_.Put(r.top, column, {frame_.horizontal, attr});
    screen_.Put(r.bottom, column, {frame_.horizontal, attr});
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    screen_.Put(row, r.left, {frame_.vertical, attr});
    screen_.Put(row, r.right, {frame_.vertical, attr});
    for (int column = r.left + 1; column < r.right; ++column) screen_.Put(row, column, {' ', colours_.body});
  }
  screen_.Put(r.top, r.left, {frame_.upperLeft, attr});
  screen_.Put(r.top, r.right, {frame_.upperRight, attr});
  screen_.Put(r.bottom, r.left, {frame_.lowerLeft, attr});
  screen_.Put(r.bottom, r.right, {frame_.lowerRight, attr});
  if (!withHeader || header_.empty()) return;
  // A long header loses its end, so the corners survive. On a frame from column 1 to 80, 10
  // characters start at 40 - 5 + 1 = 36.
  const int length = std::min(static_cast<int>(header_.size()), r.Width() - 2);
  const int start = std::max(CentredColumn(r.left + 1, r.right - 1, length), r.left + 1);
  for (int i = 0; i < length; ++i)
    screen_.Put(r.top, start + i, {static_cast<std::uint8_t>(header_[static_cast<std::size_t>(i)]), colours_.header});
}

void Window::Draw() {
  DrawFrame(outer_, true);
  DrawShadow();
  lineRow_ = lineColumn_ = 1;
}

// Clips character by character: "ABCDE" at column -1 loses A and B and shows C in column 1. A row
// outside the interior writes nothing.
void Window::Write(int row, int column, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > Height()) return;
  const Rect in = Interior();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c < 1) continue;
    if (c > Width()) break;
    screen_.Put(in.top + row - 1, in.left + c - 1, {static_cast<std::uint8_t>(text[i]), attr});
  }
}

void Window::WriteCentred(int row, std::string_view text, std::uint8_t attr) {
  const Rect in = Interior();
  const int start = CentredColumn(in.left, in.right, static_cast<int>(text.size()));
  // A text wider than the interior would start left of it; the clamp keeps its beginning, and
  // `Write` cuts the end. The rest turns a screen column into a window column.
  Write(row, std::max(start, in.left) - in.left + 1, text, attr);
}

void Window::WriteCentredInWidth(int row, int column, int width, std::string_view text, std::uint8_t attr) {
  Write(row, column, CentreInWidth(text, width), attr);
}

void Window::Fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr) {
  // The test keeps a negative count from becoming a huge unsigned length.
  if (count > 0) Write(row, column, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)), attr);
}

void Window::ChangeAttr(int row, int column, int count, std::uint8_t attr) {
  if (row < 1 || row > Height()) return;
  const Rect in = Interior();
  // The end is reckoned from the column as given, so cells clipped on the left still count: column
  // -1 with count 5 changes columns 1 to 3.
  for (int c = std::max(column, 1); c < column + count && c <= Width(); ++c) {
    const int r = in.top + row - 1;
    screen_.Put(r, in.left + c - 1, {screen_.Cell(r, in.left + c - 1).ch, attr});
  }
}

void Window::Clear() {
  for (int row = 1; row <= Height(); ++row) Fill(row, 1, Width(), ' ', colours_.body);
  lineRow_ = lineColumn_ = 1;
}

void Window::ScrollUp() { screen_.ScrollUp(Interior(), colours_.body); }

void Window::ScrollDown() { screen_.ScrollDown(Interior(), colours_.body); }

// Unlike `Write`, this clips nothing; callers keep to the interior.
void Window::PlaceCursor(int row, int column) {
  screen_.SetCursor(Interior().top + row - 1, Interior().left + column - 1);
}

void Window::Print(std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    // Wrapping waits for the next character. In a width of 10, ten characters leave the column at
    // 11 without a new line, so `PrintLine` with a full row advances once, not twice.
    if (lineColumn_ > Width()) NewLine();
    Write(lineRow_, lineColumn_, std::string_view(&c, 1), attr);
    ++lineColumn_;
  }
}

void Window::NewLine() {
  lineColumn_ = 1;
  if (lineRow_ < Height())
    ++lineRow_;
  else
    ScrollUp();
}

void Window::SetLineCursor(int row, int column) {
  // The inner max keeps the upper bound from dropping below 1, which `std::clamp` does not allow.
  lineRow_ = std::clamp(row, 1, std::max(Height(), 1));
  lineColumn_ = std::clamp(column, 1, std::max(Width(), 1));
}

WindowStack::WindowStack(Screen& screen, portio::Clock& clock, portio::Tone& tone)
    : screen_(screen), clock_(clock), tone_(tone) {}

// Destroying the stack leaves the picture on the screen; `CloseAll` is what restores the cells.
WindowStack::~WindowStack() = default;

Window* WindowStack::Open(const WindowSpec& spec) {
  if (!Fits(spec.outer)) return nullptr;
  // A spec's own effects replace the defaults as a whole; they are not merged field by field.
  const PopupEffects effects = spec.effects.value_or(defaults_);
  // Ids start at 1, which leaves 0 for `WindowGuard` to mean no window. The stack holds pointers,
  // so a `Window*` stays good while other windows open or close.
  stack_.push_back(std::unique_ptr<Window>(new Window(screen_, nextId_++, spec, effects)));
  Window& window = *stack_.back();
  window.SaveUnder();
  if (effects.explode) Explode(window);
  window.Draw();
  return &window;
}

void WindowStack::Explode(Window& w) {
  // The growing frames all lie inside the window, so the full drawing that follows
  // covers every trace of them.
  const Rect outer = w.outer_;
  // The longer side sets the pace, at about two cells a step. A 20 x 6 window takes 10 steps; step
  // 5 draws a 10 x 3 frame, 5 columns and 1 row in, at 1100 Hz. The loop stops before the full
  // size, which `Draw` supplies.
  const int steps = std::max((outer.Width() + 1) / 2, (outer.Height() + 1) / 2);
  for (int i = 1; i < steps; ++i) {
    const int width = std::max(2, outer.Width() * i / steps);
    const int height = std::max(2, outer.Height() * i / steps);
    const int left = outer.left + (outer.Width() - width) / 2;
    const int top = outer.top + (outer.Height() - height) / 2;
    w.DrawFrame({left, top, left + width - 1, top + height - 1}, false);
    if (w.effects_.sound) tone_.Sound(static_cast<unsigned>(200 + 1800 * i / steps));
    clock_.Delay(w.effects_.explodeDelayMs);
  }
  // Each tone runs on until the next one, so the last must be ended here.
  if (w.effects_.sound) tone_.NoSound();
}

// Compares addresses; the stack's size as result means not found.
std::size_t WindowStack::IndexOf(const Window& window) const {
  for (std::size_t i = 0; i < stack_.size(); ++i)
    if (stack_[i].get() == &window) return i;
  return stack_.size();
}

bool WindowStack::IsOpen(const Window& window) const { return IndexOf(window) < stack_.size(); }

Window* WindowStack::Find(std::uint32_t id) {
  for (auto& w : stack_)
    if (w->Id() == id) return w.get();
  return nullptr;
}

// Works from the top down, since a window shows whole only once those above it are gone.
// `images[0]` belongs to window `from`, whatever the lifting order.
std::vector<std::vector<Cell>> WindowStack::Lift(std::size_t from) {
  std::vector<std::vector<Cell>> images(stack_.size() - from);
  for (std::size_t i = stack_.size(); i-- > from;) {
    images[i - from] = stack_[i]->CaptureImage();
    stack_[i]->RestoreUnder();
  }
  return images;
}

// Works from the bottom up, so each window saves the background as it now is, including the
// windows just put back below it. The old saved cells no longer apply.
void WindowStack::PutBack(std::size_t from, std::vector<std::vector<Cell>> images) {
  for (std::size_t i = from; i < stack_.size(); ++i) {
    Window& w = *stack_[i];
    w.SaveUnder();
    w.PaintImage(images[i - from]);
    w.DrawShadow();
  }
}

bool WindowStack::Close() {
  if (stack_.empty()) return false;
  stack_.back()->RestoreUnder();
  stack_.pop_back();
  return true;
}

bool WindowStack::Close(Window& window) {
  const std::size_t index = IndexOf(window);
  if (index >= stack_.size()) return false;
  auto images = Lift(index);
  // Dropping the closed window's image and its stack entry together keeps image and window at
  // matching places. The erase destroys the window, so `window` must not be used after it.
  images.erase(images.begin());
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
  PutBack(index, std::move(images));
  return true;
}

bool WindowStack::Close(std::uint32_t id) {
  Window* w = Find(id);
  return w != nullptr && Close(*w);
}

bool WindowStack::Move(Window& window, int dColumns, int dRows) {
  const std::size_t index = IndexOf(window);
  if (index >= stack_.size()) return false;
  const Rect r = window.outer_;
  const Rect moved{r.left + dColumns, r.top + dRows, r.right + dColumns, r.bottom + dRows};
  // Tested before anything is lifted, so a refused move leaves the screen untouched.
  if (!Fits(moved)) return false;
  auto images = Lift(index);
  // The position changes between the two calls: `Lift` reads the old rectangle to restore what was
  // covered, `PutBack` the new one to save and paint.
  window.outer_ = moved;
  PutBack(index, std::move(images));
  return true;
}

void WindowStack::CloseAll() {
  while (Close()) {
  }
}

}  // namespace q19::textui
