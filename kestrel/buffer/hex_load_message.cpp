// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/buffer/hex_load_message.h"

namespace q19::kestrel {

// Turns a reader outcome into its fixed text; the views point at string literals, so they stay
// valid after the call.
std::string_view HexLoadMessage(HexLoadOutcome outcome) {
  switch (outcome) {
    case HexLoadOutcome::Loaded: return {};
    case HexLoadOutcome::InvalidFormat: return "Invalid file format";
    case HexLoadOutcome::DataError: return "Data error";
    case HexLoadOutcome::ChecksumError: return "Checksum error";
    case HexLoadOutcome::ReadFailed: return "Error reading file";
  }
  // Reached only by a value that no case names.
  return {};
}

}  // namespace q19::kestrel
