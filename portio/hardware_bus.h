// SPDX-License-Identifier: GPL-3.0-or-later
// The real card: byte input and output on the x86 I/O ports 0x340-0x343.
#pragma once

#include <memory>
#include <string>

#include "portio/port_bus.h"

namespace q19::portio {

struct HardwareOpen {
  std::unique_ptr<PortBus> bus;  // null on failure
  std::string error;             // then one line naming what is missing and --card=emu
};

// Gains access to the four ports (CAP_SYS_RAWIO is needed for it), then drops every
// capability and, under a set-user-id or set-group-id start, that identity too, so the
// rest of the run holds no privilege. The caller prints `error` before the screen starts
// and ends with status 1.
HardwareOpen OpenHardwarePorts();

// The failure line for an `errno` of the port access request.
std::string PortAccessError(int errnum);

}  // namespace q19::portio
