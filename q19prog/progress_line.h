// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line on a terminal's standard error: one line redrawn in place with a bar,
// percent, bytes, rate, elapsed and estimated time left, at most ten times a second.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "q19prog/job_watch.h"

namespace q19::q19prog {

class ProgressLine final : public JobWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `show` false: nothing is drawn (not a terminal, or --quiet). `signalled` is the flag a
  // signal handler sets; it is read, never written, here.
  ProgressLine(std::FILE* out, bool show, const volatile std::sig_atomic_t* signalled);

  void BeginPhase(std::string_view what, std::int32_t total) override;
  void EndPhase() override;
  void Progress(std::int32_t done, std::int32_t total) override;
  int Signal() const override { return signalled_ != nullptr ? *signalled_ : 0; }
  // A stop is served by `suspend` (set by the job's owner: it idles the card around
  // Pause); without one, by Pause alone.
  void SetSuspend(std::function<void()> suspend) { suspend_ = std::move(suspend); }
  void ServeSuspension() override;
  // The stop itself: the line taken off the terminal, `stop` run (the process stops
  // there), and the time it took kept out of the rate, the estimate and the elapsed time.
  // Without a `stop`, the process stops until continued.
  void Pause(const std::function<void()>& stop = nullptr);
  double StoppedSeconds() const override { return stoppedSeconds_; }
  void SetOutputCheck(std::function<std::string()> check) { outputCheck_ = std::move(check); }
  std::string OutputError() override { return outputCheck_ ? outputCheck_() : std::string(); }

  // The line for a moment of the phase: `elapsed` seconds after its start, on a terminal
  // `columns` wide, which it never fills (the bar narrows, then the end is cut).
  static std::string Line(std::string_view what, std::int32_t done, std::int32_t total, double elapsed,
                          std::size_t columns);

 private:
  void Draw(std::int32_t done, std::int32_t total, Clock::time_point now);

  std::FILE* out_;
  bool show_;
  const volatile std::sig_atomic_t* signalled_;
  std::string what_;
  Clock::time_point start_{};
  Clock::time_point lastDraw_{};
  bool drawn_ = false;  // a line is on the screen
  std::function<void()> suspend_;
  std::function<std::string()> outputCheck_;
  bool serving_ = false;
  double stoppedSeconds_ = 0;
};

}  // namespace q19::q19prog
