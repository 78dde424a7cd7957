// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/pulse_stats.h"

namespace q19::chipio {

// Keeps running pulse totals, a histogram indexed by pulse count, and the first addresses that
// share the highest count. Add merges a later stretch, appending its addresses after those already
// held.
void PulseStats::Count(std::int32_t address, unsigned pulses, unsigned overprogramMs, unsigned overprograms) {
  if (histogram.size() <= pulses) histogram.resize(pulses + 1, 0);
  ++histogram[pulses];
  total += pulses;
  overprogram += overprograms;
  this->overprogramMs += overprogramMs;
  ++bytes;
  // A new maximum drops the old addresses: 3, 5 and 5 pulses at addresses 0, 1 and 2 leave `most`
  // 5 and `mostAt` {1, 2}.
  if (pulses > most || bytes == 1) {
    most = pulses;
    mostAt.clear();
  }
  if (pulses == most && mostAt.size() < MostAtKept) mostAt.push_back(address);
}

void PulseStats::Add(const PulseStats& later) {
  if (later.bytes == 0) return;
  if (histogram.size() < later.histogram.size()) histogram.resize(later.histogram.size(), 0);
  for (std::size_t n = 0; n < later.histogram.size(); ++n) histogram[n] += later.histogram[n];
  total += later.total;
  overprogram += later.overprogram;
  overprogramMs += later.overprogramMs;
  if (bytes == 0 || later.most > most) {
    most = later.most;
    mostAt.clear();
  }
  bytes += later.bytes;
  if (later.most == most) {
    for (std::int32_t address : later.mostAt) {
      if (mostAt.size() < MostAtKept) mostAt.push_back(address);
    }
  }
}

}  // namespace q19::chipio
