#include "q19prog/progress_line.h"

namespace q19::q19prog {
namespace {

constexpr int kBarCells = 24;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);  // at most ten a second

std::string Duration(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool show, const volatile std::sig_atomic_t* signalled)
    : out_(out), show_(show), signalled_(signalled) {}

std::string ProgressLine::Line(std::string_view what, std::int32_t done, std::int32_t total, double elapsed) {
  const double part = total > 0 ? static_cast<double>(done) / total : 1.0;
  const int filled = static_cast<int>(part * kBarCells);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarCells - filled), '-');
  const double rate = elapsed > 0 ? done / elapsed : 0.0;
  const std::string left = rate > 0 ? Duration((total - done) / rate) : std::string("?");
  char text[160];
  std::snprintf(text, sizeof text, "%-9s [%s] %3d%% %d/%d bytes %.0f B/s %s elapsed, %s left",
                std::string(what).c_str(), bar.c_str(), static_cast<int>(part * 100), done, total, rate,
                Duration(elapsed).c_str(), left.c_str());
  return text;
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

void ProgressLine::Draw(std::int32_t done, std::int32_t total, Clock::time_point now) {
  lastDraw_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%s\033[K", Line(what_, done, total, elapsed).c_str());
  std::fflush(out_);
  drawn_ = true;
}

}  // namespace q19::q19prog
