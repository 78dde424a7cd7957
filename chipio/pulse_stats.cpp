// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipio/pulse_stats.h"

namespace q19::chipio {

void PulseStats::Count(std::int32_t address, unsigned pulses) {
  if (histogram.size() <= pulses) histogram.resize(pulses + 1, 0);
  ++histogram[pulses];
  total += pulses;
  ++bytes;
  if (pulses > most || bytes == 1) {
    most = pulses;
    mostAt.clear();
  }
  if (pulses == most && mostAt.size() < MostAtKept) mostAt.push_back(address);
}

}  // namespace q19::chipio
