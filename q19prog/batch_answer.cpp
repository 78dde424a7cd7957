// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_answer.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace q19::q19prog {

Answer ParseAnswer(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  if (line.empty()) return Answer::NextChip;
  if (line == "q" || line == "Q" || line == "quit") return Answer::Stop;
  return Answer::Unclear;
}

void AnswerLines::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    if (!truncating_) {
      const std::size_t room = kLongestAnswer - pending_.size();
      pending_.append(part.substr(0, room));
      truncating_ = part.size() > room;
    }
    if (end == std::string_view::npos) return;
    lines_.append(pending_).push_back('\n');
    pending_.clear();
    truncating_ = false;
    bytes.remove_prefix(end + 1);
  }
}

std::optional<std::string> AnswerLines::Next() {
  const std::size_t end = lines_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = lines_.substr(0, end);
  lines_.erase(0, end + 1);
  return line;
}

std::optional<std::string> AnswerLines::Rest() {
  if (std::optional<std::string> line = Next()) return line;
  if (pending_.empty() && !truncating_) return std::nullopt;
  std::string line = std::move(pending_);
  Clear();
  return line;
}

void AnswerLines::Clear() {
  pending_.clear();
  lines_.clear();
  truncating_ = false;
}

bool AnswerReader::IsTerminal() const { return ::isatty(fd_) == 1; }

void AnswerReader::DropTypeAhead() {
  if (!IsTerminal()) return;
  ::tcflush(fd_, TCIFLUSH);
  lines_.Clear();
}

AnswerLine AnswerReader::Next() {
  while (true) {
    if (std::optional<std::string> line = lines_.Next()) return {AnswerStatus::Line, std::move(*line)};
    if (ended_) {
      if (std::optional<std::string> line = lines_.Rest()) return {AnswerStatus::Line, std::move(*line)};
      return {AnswerStatus::EndOfInput, {}};
    }
    switch (WaitForInput()) {
      case Wait::Ready: break;
      case Wait::Interrupted: return {AnswerStatus::Interrupted, {}};
      case Wait::Failed: return {AnswerStatus::Failed, {}};
    }
    char buffer[512];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return {AnswerStatus::Failed, {}};
    // Ctrl-D on a terminal ends the input as the end of a pipe does; a Ctrl-D after some
    // text only hands that text over, as the terminal does.
    if (n == 0) {
      ended_ = true;
      continue;
    }
    lines_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

AnswerReader::Wait AnswerReader::WaitForInput() {
  // The stop signals are held back from the look at the flag to the wait, and ppoll lets
  // them in as it starts waiting: one that comes in between ends the wait at once.
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &stopSignals_, &before);
  Wait wait = Wait::Ready;
  while (true) {
    if (interrupted_ && interrupted_()) {
      wait = Wait::Interrupted;
      break;
    }
    pollfd input{fd_, POLLIN, 0};
    const int n = ::ppoll(&input, 1, nullptr, &before);
    if (n > 0) break;
    if (n < 0 && errno == EINTR) continue;
    wait = Wait::Failed;
    break;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return wait;
}

}  // namespace q19::q19prog
