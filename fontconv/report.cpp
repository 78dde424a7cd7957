// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/report.h"

namespace q19::fontconv {

// Sorts a read's events into stored codes, kept in file order with repeats, and counts all others
// as rejected.
std::vector<int> ReadReport::Stored() const {
  std::vector<int> codes;
  for (const CharacterEvent& e : events)
    if (e.kind == CharacterEvent::Kind::Stored) codes.push_back(e.code);
  return codes;
}

std::size_t ReadReport::Rejected() const { return events.size() - Stored().size(); }

}  // namespace q19::fontconv
