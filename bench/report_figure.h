// SPDX-License-Identifier: GPL-3.0-or-later
// How a benchmark hands its figure to the report that `make bench` prints at the end: the
// label names the figure, the counters carry the numbers (see bench/CMakeLists.txt).
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace q19::bench {

struct Figure {
  std::string_view key;        // one of the report's figures, e.g. "terminal_bytes"
  std::string_view what;       // what was measured, with its unit
  double value = 0;            // the measured figure
  double reference = 0;        // what it is held against, in the same unit
  std::string_view against;    // what the reference is, e.g. "srec_cat"
  double goal = 0;             // the ratio must stay at or below this; 0 for none
};

inline void ReportFigure(benchmark::State& state, const Figure& figure) {
  std::string label(figure.key);
  label += ": ";
  label += figure.what;
  if (!figure.against.empty()) {
    label += " | ";
    label += figure.against;
  }
  state.SetLabel(label);
  state.counters["value"] = figure.value;
  state.counters["reference"] = figure.reference;
  state.counters["ratio"] = figure.reference != 0 ? figure.value / figure.reference : 0;
  if (figure.goal > 0) state.counters["goal"] = figure.goal;
}

}  // namespace q19::bench
