// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "portio/process_signals.h"

namespace q19::q19prog {
namespace {

constexpr int kBarCells = 24;
constexpr int kLeastBarCells = 4;  // a narrower bar says nothing
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);  // at most ten a second

std::string Duration(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The columns of the terminal behind `out`, asked at each redraw (a window may be resized);
// 80 when it does not say.
std::size_t Columns(std::FILE* out) {
  struct winsize size {};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool show, const volatile std::sig_atomic_t* signalled)
    : out_(out), show_(show), signalled_(signalled) {}

std::string ProgressLine::Line(std::string_view what, std::int32_t done, std::int32_t total, double elapsed,
                               std::size_t columns) {
  const double part = total > 0 ? static_cast<double>(done) / total : 1.0;
  const double rate = elapsed > 0 ? done / elapsed : 0.0;
  const std::string left = rate > 0 ? Duration((total - done) / rate) : std::string("?");
  char head[32];
  std::snprintf(head, sizeof head, "%-9s", std::string(what).c_str());
  char tail[160];
  std::snprintf(tail, sizeof tail, " %3d%% %d/%d bytes %.0f B/s %s elapsed, %s left", static_cast<int>(part * 100),
                done, total, rate, Duration(elapsed).c_str(), left.c_str());
  // The line must not wrap, or the carriage return would redraw only its last row: the bar
  // takes what the width leaves (up to its full length, none when too little), and the
  // rest is cut one column short of the edge.
  const std::size_t width = std::max<std::size_t>(columns, 2) - 1;
  const std::size_t fixed = std::strlen(head) + std::strlen(tail) + 3;  // " [" and "]"
  const int cells = width > fixed ? static_cast<int>(std::min<std::size_t>(kBarCells, width - fixed)) : 0;
  std::string line = head;
  if (cells >= kLeastBarCells) {
    const int filled = static_cast<int>(part * cells);
    line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(cells - filled), '-') + "]";
  }
  line += tail;
  line.resize(std::min(line.size(), width));
  return line;
}

void ProgressLine::BeginPhase(std::string_view what, std::int32_t) {
  what_ = std::string(what);
  start_ = Clock::now();
  lastDraw_ = start_ - kRedrawEvery;
}

void ProgressLine::EndPhase() {
  if (!show_ || !drawn_) return;
  std::fputs("\r\033[K", out_);  // the line goes; the result lines follow
  std::fflush(out_);
  drawn_ = false;
}

void ProgressLine::Progress(std::int32_t done, std::int32_t total) {
  if (!show_) return;
  const Clock::time_point now = Clock::now();
  if (now - lastDraw_ < kRedrawEvery) return;
  Draw(done, total, now);
}

void ProgressLine::ServeSuspension() {
  if (portio::ProcessSignals::SuspendRequest() == 0 || serving_) return;
  serving_ = true;
  if (suspend_) {
    suspend_();
  } else {
    Pause();
  }
  serving_ = false;
}

void ProgressLine::Pause(const std::function<void()>& stop) {
  const bool wasDrawn = drawn_;
  if (wasDrawn) {
    std::fputs("\r\033[K", out_);
    drawn_ = false;
  }
  std::fflush(out_);
  const Clock::time_point before = Clock::now();
  if (stop) {
    stop();
  } else {
    portio::ProcessSignals::StopUntilContinued();
  }
  const Clock::duration stopped = Clock::now() - before;
  start_ += stopped;
  stoppedSeconds_ += std::chrono::duration<double>(stopped).count();
  lastDraw_ = Clock::now() - kRedrawEvery;  // drawn again at the next byte
}

void ProgressLine::Draw(std::int32_t done, std::int32_t total, Clock::time_point now) {
  lastDraw_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%s\033[K", Line(what_, done, total, elapsed, Columns(out_)).c_str());
  std::fflush(out_);
  drawn_ = true;
}

}  // namespace q19::q19prog
