// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/window.h"

#include <algorithm>

#include "textui/text.h"

namespace q19::textui {

namespace {

bool onScreen(int row, int column) { return row >= 1 && row <= kRows && column >= 1 && column <= kColumns; }

bool fits(const Rect& r) {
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

std::vector<std::pair<int, int>> Window::shadowCells() const {
  std::vector<std::pair<int, int>> cells;
  if (!effects_.shadow) return cells;
  for (int row = outer_.top + 1; row <= outer_.bottom + 1; ++row)
    for (int column = outer_.right + 1; column <= outer_.right + 2; ++column)
      if (onScreen(row, column)) cells.emplace_back(row, column);
  for (int column = outer_.left + 2; column <= outer_.right; ++column)
    if (onScreen(outer_.bottom + 1, column)) cells.emplace_back(outer_.bottom + 1, column);
  return cells;
}

std::vector<std::pair<int, int>> Window::coveredCells() const {
  std::vector<std::pair<int, int>> cells;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right; ++column) cells.emplace_back(row, column);
  const auto shadow = shadowCells();
  cells.insert(cells.end(), shadow.begin(), shadow.end());
  return cells;
}

void Window::saveUnder() {
  under_.clear();
  for (auto [row, column] : coveredCells()) under_.push_back(screen_.cell(row, column));
}

void Window::restoreUnder() {
  const auto cells = coveredCells();
  for (std::size_t i = 0; i < cells.size() && i < under_.size(); ++i)
    screen_.put(cells[i].first, cells[i].second, under_[i]);
}

std::vector<Cell> Window::captureImage() const {
  std::vector<Cell> image;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right; ++column) image.push_back(screen_.cell(row, column));
  return image;
}

void Window::paintImage(const std::vector<Cell>& image) {
  std::size_t i = 0;
  for (int row = outer_.top; row <= outer_.bottom; ++row)
    for (int column = outer_.left; column <= outer_.right && i < image.size(); ++column)
      screen_.put(row, column, image[i++]);
}

void Window::drawShadow() {
  for (auto [row, column] : shadowCells())
    screen_.put(row, column, {screen_.cell(row, column).ch, effects_.shadowAttr});
}

void Window::drawFrame(Rect r, bool withHeader) {
  const std::uint8_t attr = colours_.frame;
  for (int column = r.left + 1; column < r.right; ++column) {
    screen_.put(r.top, column, {frame_.horizontal, attr});
    screen_.put(r.bottom, column, {frame_.horizontal, attr});
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    screen_.put(row, r.left, {frame_.vertical, attr});
    screen_.put(row, r.right, {frame_.vertical, attr});
    for (int column = r.left + 1; column < r.right; ++column) screen_.put(row, column, {' ', colours_.body});
  }
  screen_.put(r.top, r.left, {frame_.upperLeft, attr});
  screen_.put(r.top, r.right, {frame_.upperRight, attr});
  screen_.put(r.bottom, r.left, {frame_.lowerLeft, attr});
  screen_.put(r.bottom, r.right, {frame_.lowerRight, attr});
  if (!withHeader || header_.empty()) return;
  const int length = std::min(static_cast<int>(header_.size()), r.width() - 2);
  const int start = std::max(centredColumn(r.left + 1, r.right - 1, length), r.left + 1);
  for (int i = 0; i < length; ++i)
    screen_.put(r.top, start + i, {static_cast<std::uint8_t>(header_[static_cast<std::size_t>(i)]), colours_.header});
}

void Window::draw() {
  drawFrame(outer_, true);
  drawShadow();
  lineRow_ = lineColumn_ = 1;
}

void Window::write(int row, int column, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > height()) return;
  const Rect in = interior();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c < 1) continue;
    if (c > width()) break;
    screen_.put(in.top + row - 1, in.left + c - 1, {static_cast<std::uint8_t>(text[i]), attr});
  }
}

void Window::writeCentred(int row, std::string_view text, std::uint8_t attr) {
  const Rect in = interior();
  const int start = centredColumn(in.left, in.right, static_cast<int>(text.size()));
  write(row, std::max(start, in.left) - in.left + 1, text, attr);
}

void Window::writeCentredInWidth(int row, int column, int width, std::string_view text, std::uint8_t attr) {
  write(row, column, centreInWidth(text, width), attr);
}

void Window::fill(int row, int column, int count, std::uint8_t ch, std::uint8_t attr) {
  if (count > 0) write(row, column, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)), attr);
}

void Window::changeAttr(int row, int column, int count, std::uint8_t attr) {
  if (row < 1 || row > height()) return;
  const Rect in = interior();
  for (int c = std::max(column, 1); c < column + count && c <= width(); ++c) {
    const int r = in.top + row - 1;
    screen_.put(r, in.left + c - 1, {screen_.cell(r, in.left + c - 1).ch, attr});
  }
}

void Window::clear() {
  for (int row = 1; row <= height(); ++row) fill(row, 1, width(), ' ', colours_.body);
  lineRow_ = lineColumn_ = 1;
}

void Window::scrollUp() { screen_.scrollUp(interior(), colours_.body); }

void Window::scrollDown() { screen_.scrollDown(interior(), colours_.body); }

void Window::placeCursor(int row, int column) {
  screen_.setCursor(interior().top + row - 1, interior().left + column - 1);
}

void Window::print(std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (lineColumn_ > width()) newLine();
    write(lineRow_, lineColumn_, std::string_view(&c, 1), attr);
    ++lineColumn_;
  }
}

void Window::newLine() {
  lineColumn_ = 1;
  if (lineRow_ < height())
    ++lineRow_;
  else
    scrollUp();
}

void Window::setLineCursor(int row, int column) {
  lineRow_ = std::clamp(row, 1, std::max(height(), 1));
  lineColumn_ = std::clamp(column, 1, std::max(width(), 1));
}

WindowStack::WindowStack(Screen& screen, portio::Clock& clock, portio::Tone& tone)
    : screen_(screen), clock_(clock), tone_(tone) {}

WindowStack::~WindowStack() = default;

Window* WindowStack::open(const WindowSpec& spec) {
  if (!fits(spec.outer)) return nullptr;
  const PopupEffects effects = spec.effects.value_or(defaults_);
  stack_.push_back(std::unique_ptr<Window>(new Window(screen_, nextId_++, spec, effects)));
  Window& window = *stack_.back();
  window.saveUnder();
  if (effects.explode) explode(window);
  window.draw();
  return &window;
}

void WindowStack::explode(Window& w) {
  // The growing frames all lie inside the window, so the full drawing that follows
  // covers every trace of them.
  const Rect outer = w.outer_;
  const int steps = std::max((outer.width() + 1) / 2, (outer.height() + 1) / 2);
  for (int i = 1; i < steps; ++i) {
    const int width = std::max(2, outer.width() * i / steps);
    const int height = std::max(2, outer.height() * i / steps);
    const int left = outer.left + (outer.width() - width) / 2;
    const int top = outer.top + (outer.height() - height) / 2;
    w.drawFrame({left, top, left + width - 1, top + height - 1}, false);
    if (w.effects_.sound) tone_.Sound(static_cast<unsigned>(200 + 1800 * i / steps));
    clock_.Delay(w.effects_.explodeDelayMs);
  }
  if (w.effects_.sound) tone_.NoSound();
}

std::size_t WindowStack::indexOf(const Window& window) const {
  for (std::size_t i = 0; i < stack_.size(); ++i)
    if (stack_[i].get() == &window) return i;
  return stack_.size();
}

bool WindowStack::isOpen(const Window& window) const { return indexOf(window) < stack_.size(); }

Window* WindowStack::find(std::uint32_t id) {
  for (auto& w : stack_)
    if (w->id() == id) return w.get();
  return nullptr;
}

std::vector<std::vector<Cell>> WindowStack::lift(std::size_t from) {
  std::vector<std::vector<Cell>> images(stack_.size() - from);
  for (std::size_t i = stack_.size(); i-- > from;) {
    images[i - from] = stack_[i]->captureImage();
    stack_[i]->restoreUnder();
  }
  return images;
}

void WindowStack::putBack(std::size_t from, std::vector<std::vector<Cell>> images) {
  for (std::size_t i = from; i < stack_.size(); ++i) {
    Window& w = *stack_[i];
    w.saveUnder();
    w.paintImage(images[i - from]);
    w.drawShadow();
  }
}

bool WindowStack::close() {
  if (stack_.empty()) return false;
  stack_.back()->restoreUnder();
  stack_.pop_back();
  return true;
}

bool WindowStack::close(Window& window) {
  const std::size_t index = indexOf(window);
  if (index >= stack_.size()) return false;
  auto images = lift(index);
  images.erase(images.begin());
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
  putBack(index, std::move(images));
  return true;
}

bool WindowStack::close(std::uint32_t id) {
  Window* w = find(id);
  return w != nullptr && close(*w);
}

bool WindowStack::move(Window& window, int dColumns, int dRows) {
  const std::size_t index = indexOf(window);
  if (index >= stack_.size()) return false;
  const Rect r = window.outer_;
  const Rect moved{r.left + dColumns, r.top + dRows, r.right + dColumns, r.bottom + dRows};
  if (!fits(moved)) return false;
  auto images = lift(index);
  window.outer_ = moved;
  putBack(index, std::move(images));
  return true;
}

void WindowStack::closeAll() {
  while (close()) {
  }
}

}  // namespace q19::textui
