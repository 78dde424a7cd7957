// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog programs with the engine kestrel programs with: a one-byte write gives the card
// the same port accesses, pulse for pulse, for every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/card/chip_commands.h"
#include "kestrel/card/chip_test_support.h"
#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

struct Access {
  std::uint16_t port;
  bool out;
  std::uint8_t value;
  bool operator==(const Access&) const = default;
};

// The accesses from one PowerUp to the next. A PowerUp follows the idle card's PortC 0x00
// (or starts the trace) with mode 0x82, doubled, and PortC with an idle image, 0x08 or 0x00;
// a read-back's mode word is followed by PortC with ProgramLine high.
std::vector<std::vector<Access>> PowerCycles(const std::vector<Access>& trace) {
  std::vector<std::vector<Access>> cycles;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const bool powerUp = i + 2 < trace.size() &&
                         (i == 0 || trace[i - 1] == Access{portio::kPortC, true, 0x00}) &&
                         trace[i] == Access{portio::kPortControl, true, 0x82} && trace[i + 1] == trace[i] &&
                         trace[i + 2].port == portio::kPortC && trace[i + 2].out &&
                         (trace[i + 2].value == 0x08 || trace[i + 2].value == 0x00);
    if (powerUp) cycles.emplace_back();
    if (!cycles.empty()) cycles.back().push_back(trace[i]);
  }
  return cycles;
}

std::vector<Access> KestrelWriteCycle(const chipio::ChipKind& kind, std::uint8_t value) {
  using kestrel::testing::ChipRig;
  ChipRig rig(kind.type, {}, {}, true, cardsim::FindChipKind(kind.name));
  rig.ctx.Buffer().PutBufferByte(0, value);
  rig.ctx.CommandCode = 20;
  for (char c : std::string("\r\r1\r") + static_cast<char>('1' + kind.vpp)) {
    rig.Keys().Push(c == '\r' ? textui::keys::kEnter : textui::keys::Character(c));
  }
  kestrel::testing::StopComparisonAfter(rig, 1, 1);
  std::vector<Access> trace;
  rig.bus.onAccess = [&](std::uint16_t port, bool out, std::uint8_t v) { trace.push_back({port, out, v}); };
  kestrel::WriteChip(rig.ctx);
  rig.bus.onAccess = nullptr;
  const auto cycles = PowerCycles(trace);
  EXPECT_EQ(cycles.size(), 2u) << "the write and the comparison";
  return cycles.empty() ? std::vector<Access>{} : cycles.front();
}

std::vector<Access> Q19progWriteCycle(const chipio::ChipKind& kind, std::uint8_t value) {
  testing::JobRig rig(*cardsim::FindChipKind(kind.name));
  const JobResult result = rig.Run(
      {"write", "-c", std::string(kind.name), rig.File("b.bin", std::string(1, static_cast<char>(value)))});
  EXPECT_EQ(result.status, kDone) << kind.name;
  std::vector<Access> trace;
  for (const portio::PortAccess& a : rig.bus.Accesses()) {
    trace.push_back({a.port, a.direction == portio::PortDirection::Out, a.value});
  }
  const auto cycles = PowerCycles(trace);
  EXPECT_EQ(cycles.size(), 3u) << "the erased check, the write and the verify";
  return cycles.size() < 2 ? std::vector<Access>{} : cycles[1];
}

TEST(KestrelTrace, AOneByteWriteIsKestrelsPulseForPulse) {
  for (const chipio::ChipKind& kind : chipio::ChipKindTable) {
    for (std::uint8_t value : {std::uint8_t{0x5A}, std::uint8_t{0x00}}) {
      const std::vector<Access> kestrel = KestrelWriteCycle(kind, value);
      const std::vector<Access> q19prog = Q19progWriteCycle(kind, value);
      EXPECT_GT(kestrel.size(), 40u) << kind.name;
      EXPECT_TRUE(kestrel == q19prog) << kind.name << " " << int(value) << ": kestrel " << kestrel.size()
                                      << " accesses, q19prog " << q19prog.size();
    }
  }
}

}  // namespace
}  // namespace q19::q19prog
