// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/hardware_bus.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// Gives direct access to the card's I/O ports on x86 Linux. Opening the ports takes a privilege
// that using them does not, so the order is fixed: ioperm first, then the bus object that owns the
// opened range, then the privileges are given up, and only then is the bus handed out. A failure
// on the way returns a null bus and a text for the user.
#define Q19_HAVE_PORT_IO 1
#include <linux/capability.h>
#include <sys/io.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace q19::portio {

std::string PortAccessError(int errnum) {
  if (errnum == EPERM) {
    return "no access to the card's I/O ports 0x340-0x343: the program needs the capability "
           "CAP_SYS_RAWIO (run it as root, or setcap cap_sys_rawio+ep on it); --card=emu runs "
           "the emulated card";
  }
  return std::string("this system gives no access to the I/O ports 0x340-0x343 (") +
         std::strerror(errnum) + "); --card=emu runs the emulated card";
}

#ifdef Q19_HAVE_PORT_IO
namespace {

constexpr unsigned long kFirstPort = kPortA;
constexpr unsigned long kPortCount = kPortControl - kPortA + 1;

class HardwarePortBus final : public PortBus {
 public:
  // Closing the ports needs no privilege, so this works after DropPrivileges.
  ~HardwarePortBus() override { ioperm(kFirstPort, kPortCount, 0); }
  std::uint8_t In(std::uint16_t port) override { return Mine(port) ? inb(port) : 0xFF; }
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (Mine(port)) outb(value, port);
  }

 private:
  // Only these four ports are open to the process; any other would fault.
  static bool Mine(std::uint16_t port) { return port >= kPortA && port <= kPortControl; }
};

// Gives up a set-user-id or set-group-id identity and every capability; true when done.
bool DropPrivileges() {
  // The group goes before the user: once the user identity is dropped, the process may no longer
  // have the right to change its group.
  const gid_t gid = getgid();
  const uid_t uid = getuid();
  if (getegid() != gid && setresgid(gid, gid, gid) != 0) return false;
  if (geteuid() != uid && setresuid(uid, uid, uid) != 0) return false;
  // The result is not looked at, because emptying the permitted and inheritable sets below empties
  // the ambient set too.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Zeroed sets ask for no capabilities at all; version 3 splits each set into two 32-bit halves.
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capset, &header, data) != 0) return false;
  // Check that nothing is left.
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (const auto& set : data) {
    if (set.effective || set.permitted || set.inheritable) return false;
  }
  return getuid() == geteuid() && getgid() == getegid();
}

}  // namespace

HardwareOpen OpenHardwarePorts() {
  if (ioperm(kFirstPort, kPortCount, 1) != 0) return {nullptr, PortAccessError(errno)};
  // Made before the drop, so that a failed drop destroys it on return and its destructor closes
  // the ports again.
  auto bus = std::make_unique<HardwarePortBus>();
  if (!DropPrivileges()) {
    return {nullptr, "could not give up the privileges after opening the card's I/O ports; "
                     "not going on with them (--card=emu runs the emulated card)"};
  }
  return {std::move(bus), {}};
}

#else

HardwareOpen openHardwarePorts() {
  return {nullptr, "the Q19 card's I/O ports are not available on this system (x86 Linux "
                   "only); use --card=emu for the emulated card"};
}

#endif

}  // namespace q19::portio
