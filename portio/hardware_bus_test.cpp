// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/hardware_bus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#define Q19_TEST_PORT_IO 1
#endif

namespace q19::portio {
namespace {

// The capability sets of this process from /proc ("CapEff", "CapPrm").
unsigned long long Capabilities(const std::string& set) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(set + ":", 0) == 0) return std::stoull(line.substr(set.size() + 1), nullptr, 16);
  }
  return 0;
}

#ifdef Q19_TEST_PORT_IO
void DropAllCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  syscall(SYS_capset, &header, data);
}

// Both run in a child process: the first so that even a privileged test run sees the
// failure, the second because opening the ports drops the process's privileges.
TEST(HardwarePortsDeathTest, WithoutAccessSaysWhatIsMissingAndNamesTheEmulator) {
  EXPECT_EXIT(
      {
        DropAllCapabilities();
        const HardwareOpen open = OpenHardwarePorts();
        std::fprintf(stderr, "%s", open.error.c_str());
        std::_Exit(open.bus || open.error.find('\n') != std::string::npos ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "I/O ports 0x340-0x343.*--card=emu");
}

TEST(HardwarePortsDeathTest, OnceOpenNoCapabilityIsLeft) {
  if (!((Capabilities("CapEff") >> 17) & 1)) GTEST_SKIP() << "no CAP_SYS_RAWIO to open the ports with";
  // Exit 2: the system has no port access at all (a sandbox), nothing to check.
  EXPECT_EXIT(
      {
        const HardwareOpen open = OpenHardwarePorts();  // no access to the ports follows
        if (!open.bus) std::_Exit(open.error.find("CAP_SYS_RAWIO") == std::string::npos ? 2 : 1);
        std::_Exit(Capabilities("CapEff") == 0 && Capabilities("CapPrm") == 0 ? 0 : 1);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 1; }, "");
}
#else
TEST(HardwarePorts, ElsewhereSaysItIsNotAvailable) {
  const HardwareOpen open = openHardwarePorts();
  EXPECT_EQ(open.bus, nullptr);
  EXPECT_NE(open.error.find("--card=emu"), std::string::npos);
}
#endif

TEST(HardwarePorts, APermissionFailureNamesTheCapabilityAndTheEmulator) {
  const std::string error = PortAccessError(EPERM);
  EXPECT_NE(error.find("CAP_SYS_RAWIO"), std::string::npos);
  EXPECT_NE(error.find("setcap cap_sys_rawio+ep"), std::string::npos);
  EXPECT_NE(error.find("--card=emu"), std::string::npos);
  EXPECT_NE(PortAccessError(ENOSYS).find("--card=emu"), std::string::npos);
}

}  // namespace
}  // namespace q19::portio
