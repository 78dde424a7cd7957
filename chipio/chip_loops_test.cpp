// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "chipio/engine_test_support.h"
#include "chipio/program_range.h"
#include "chipio/read_range.h"
#include "chipio/verify_pass.h"

namespace q19::chipio {
namespace {

using SocketKind = cardsim::ChipKind;
using testing::CardRig;
using testing::RecordingObserver;

TEST(ChipKinds, TheTableNamesEachKindWithItsTypeAndVoltage) {
  struct Case {
    const char* typed;
    const char* name;
    std::uint8_t type;
    std::uint8_t vpp;
  };
  // The lookup ignores case and returns the table's own spelling. 2764 and 2764A share type 2 and
  // differ only in voltage, so a type alone does not settle the programming voltage.
  const Case cases[] = {
      {"2716", "2716", 0, Vpp25},       {"2764", "2764", 2, Vpp21},       {"2764a", "2764A", 2, Vpp12_5},
      {"27128A", "27128A", 3, Vpp12_5}, {"271001", "271001", 6, Vpp12_5}, {"8755a", "8755A", 8, Vpp25},
  };
  for (const Case& c : cases) {
    const ChipKind* kind = FindChipKind(c.typed);
    ASSERT_NE(kind, nullptr) << c.typed;
    EXPECT_EQ(kind->name, c.name);
    EXPECT_EQ(kind->type, c.type) << c.typed;
    EXPECT_EQ(kind->vpp, c.vpp) << c.typed;
  }
  EXPECT_EQ(FindChipKind("2765"), nullptr);
  EXPECT_EQ(FindChipKind(""), nullptr);
  // The engine's table and the emulator's own agree on every kind's voltage.
  for (const cardsim::ChipKindInfo& info : cardsim::AllChipKinds()) {
    const ChipKind* kind = FindChipKind(info.name);
    ASSERT_NE(kind, nullptr) << info.name;
    // The emulator numbers its voltages one higher than the engine's VppIndex, hence the + 1. A
    // voltage added to one list must go into the same place in the other.
    EXPECT_EQ(static_cast<int>(kind->vpp) + 1, static_cast<int>(info.vpp)) << info.name;
    EXPECT_EQ(static_cast<std::uint32_t>(ChipTypeAt(kind->type).size), info.size) << info.name;
  }
  EXPECT_EQ(FindVpp("21"), Vpp21);
  // A voltage must be typed in full: "12" does not find the 12.5 volt entry.
  EXPECT_EQ(FindVpp("12"), std::nullopt);
}

TEST(CardPorts, TellsTheObserverOfEverySupplyChange) {
  CardRig rig(SocketKind::k2764);
  rig.ports.PowerUp(5);
  rig.ports.CardIdle();
  rig.ports.PowerUp(6);
  rig.ports.CardIdle();
  // The first 0 is already recorded when the rig is ready, since PowerUp reports nothing but the
  // new voltage. Each CardIdle then adds its 0 through SwitchVccOff.
  EXPECT_EQ(rig.observer.supplies, (std::vector<int>{0, 5, 0, 6, 0}));
}

// The fast read gives what ReadChipByte gives, across the high address latch's steps and
// AddressLine16, for every kind.
TEST(CardPorts, ReadChipBytesReadsWhatReadChipByteReads) {
  for (const cardsim::ChipKindInfo& info : cardsim::AllChipKinds()) {
    std::vector<std::uint8_t> image(cardsim::ImageSize(info.kind));
    // i * 13 alone repeats every 256 bytes and would hide a wrong high address. The i / 251 term
    // shifts the pattern: offset 0 holds 0, offset 0x100 holds 1.
    for (std::size_t i = 0; i < info.size; ++i) image[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    if (image.size() > info.size) image.back() = 0xFF;  // the 8751's lock cell unprogrammed
    CardRig rig(info.kind, image);
    rig.ports.PowerUp(5);
    const auto size = static_cast<std::int32_t>(info.size);
    // Each run of 0x120 bytes is longer than 256, so it crosses at least one step of the high
    // latch. 0xF0 crosses after 16 bytes, size / 2 - 0x90 crosses the middle of the chip (0x10000,
    // where AddressLine16 changes, if the size is 0x20000), and size - 0x120 ends on the last
    // byte.
    for (std::int32_t start : {0, 0xF0, size / 2 - 0x90, size - 0x120}) {
      std::vector<std::uint8_t> got(0x120);
      rig.ports.ReadChipBytes(start, got);
      for (std::int32_t i = 0; i < 0x120; ++i) {
        ASSERT_EQ(got[static_cast<std::size_t>(i)], image[static_cast<std::size_t>(start + i)])
            << info.name << " at " << start + i;
        // ReadChipByte runs on the same powered card straight after the fast read, so this also
        // relies on ReadChipBytes leaving the images and the outputs as the single read expects
        // them.
        ASSERT_EQ(rig.ports.ReadChipByte(start + i), got[static_cast<std::size_t>(i)]) << info.name;
      }
    }
    rig.ports.CardIdle();
    rig.card.Finish();
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(rig.card.Warnings().empty()) << info.name << ": " << rig.card.Warnings().front().text;
  }
}

TEST(VerifyPass, CompareImagesCountsAsAPassDoes) {
  auto wanted = datafile::DataBuffer::AllocateBuffer();
  auto chip = datafile::DataBuffer::AllocateBuffer();
  wanted->PutBufferByte(0x12, 0x0F);  // the chip keeps FF: 4 bits not programmed
  chip->PutBufferByte(0x13, 0x7E);    // 2 bits not erased
  // The range is chip address 0x1000, buffer offset 0x10 and 8 bytes; the last argument limits how
  // many differences are listed. Buffer offset 0x12 is therefore reported as chip address 0x1002.
  const PassResult pass = CompareImages({0x1000, 0x10, 8}, *wanted, *chip, 5);
  EXPECT_EQ(pass.same, 6u);
  EXPECT_EQ(pass.different, 2u);
  EXPECT_EQ(pass.bitsNotProgrammed, 4u);
  EXPECT_EQ(pass.bitsNotErased, 2u);
  ASSERT_EQ(pass.first.size(), 2u);
  EXPECT_EQ(pass.first[0].address, 0x1002) << "chip addresses";
  EXPECT_EQ(pass.first[1].chipByte, 0x7E);
}

TEST(ReadRange, StoresEveryByteAndTellsTheProgress) {
  std::vector<std::uint8_t> image(0x800);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 3);
  CardRig rig(SocketKind::k2716, image);
  RecordingObserver watch;
  watch.stopAtByte = 0;  // a read never asks
  rig.ports.PowerUp(5);
  ReadRange(rig.ports, {0x100, 0x10, 0x20}, *rig.buffer, watch);
  for (int i = 0; i < 0x20; ++i) EXPECT_EQ(rig.buffer->GetBufferByte(0x10 + i), image[0x100 + i]);
  // The range fills 0x10 to 0x2F, so 0x30 is the first byte that must stay untouched.
  EXPECT_EQ(rig.buffer->GetBufferByte(0x30), 0xFF);
  EXPECT_EQ(watch.progress.size(), 0x20u);
  EXPECT_EQ(watch.progress.back(), 0x20);
  EXPECT_EQ(watch.stopsAsked, 0);
}

TEST(ProgramRange, OutcomesAsValues) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> chip;
    cardsim::CardFaults faults;
    std::int32_t stopAt;
    int retries;
    WriteEnd end;
    std::int32_t programmed;
    std::int32_t address;
  };
  std::vector<std::uint8_t> blocked(0x2000, 0xFF);
  // Programming can only turn 1 into 0. The value wanted at address 5 is 0x15, whose 1 bits cannot
  // be had from 0x00, so the write ends there with bytes 0 to 4 done.
  blocked[5] = 0x00;
  cardsim::CardFaults weak;
  weak.weakCells.push_back(3);
  // A stopAt of -1 lets the write run to its end. The last field matters only for BitsBlocked and
  // NotVerified; the 0 in the other rows is not compared.
  const Case cases[] = {
      {"all done", {}, {}, -1, 0, WriteEnd::Done, 8, 0},
      {"stopped before the fourth byte", {}, {}, 3, 0, WriteEnd::Stopped, 3, 0},
      {"a blocked bit", blocked, {}, -1, 0, WriteEnd::BitsBlocked, 5, 5},
      {"a weak cell, given up", {}, weak, -1, 0, WriteEnd::NotVerified, 3, 3},
      {"a weak cell, tried twice more", {}, weak, -1, 2, WriteEnd::NotVerified, 3, 3},
  };
  for (const Case& c : cases) {
    CardRig rig(SocketKind::k2764, c.chip, c.faults);
    for (int i = 0; i < 8; ++i) rig.buffer->PutBufferByte(i, static_cast<std::uint8_t>(0x10 + i));
    RecordingObserver watch;
    watch.stopAtByte = c.stopAt;
    watch.retries = c.retries;
    rig.ports.PowerUp(5);
    const WriteResult result = ProgramRange(rig.ports, {0, 0, 8}, *rig.buffer, false, watch);
    EXPECT_EQ(result.end, c.end) << c.what;
    EXPECT_EQ(result.programmed, c.programmed) << c.what;
    // Progress is told for completed bytes only: the byte that fails or is stopped before adds no
    // call.
    EXPECT_EQ(watch.progress.size(), static_cast<std::size_t>(c.programmed)) << c.what;
    if (c.end == WriteEnd::BitsBlocked || c.end == WriteEnd::NotVerified) {
      EXPECT_EQ(result.address, c.address) << c.what;
      EXPECT_EQ(result.value, 0x10 + c.address) << c.what;
      EXPECT_EQ(result.chipByte, rig.card.SocketChip()->Image()[static_cast<std::size_t>(c.address)]) << c.what;
    }
    // RetryByte is asked after every failed series, including the last, whose false answer ends
    // the write. With 2 retries it is asked 3 times; a blocked bit is found without asking.
    EXPECT_EQ(watch.retriesAsked, c.end == WriteEnd::NotVerified ? c.retries + 1 : 0) << c.what;
    // Every pulse the card saw is counted, and a weak cell took 25 for each try.
    EXPECT_EQ(result.pulses.total, rig.card.Pulses().size()) << c.what;
    if (c.end == WriteEnd::NotVerified) {
      // The tries of one byte add up in a single count: 25 pulses with no retry, 75 with two.
      EXPECT_EQ(result.pulses.most, 25u * (c.retries + 1)) << c.what;
    }
  }
}

TEST(ProgramRange, QuickModeGivesNoPulseToAByteTheChipHolds) {
  std::vector<std::uint8_t> image(0x2000, 0xFF);
  image[1] = 0x11;
  CardRig rig(SocketKind::k2764, image);
  for (int i = 0; i < 4; ++i) rig.buffer->PutBufferByte(i, static_cast<std::uint8_t>(0x10 + i));
  rig.buffer->PutBufferByte(3, 0xFF);
  RecordingObserver watch;
  rig.ports.PowerUp(5);
  const WriteResult result = ProgramRange(rig.ports, {0, 0, 4}, *rig.buffer, true, watch);
  EXPECT_EQ(result.end, WriteEnd::Done);
  // The histogram is indexed by pulses per byte, so its size is checked before entry 0 is read.
  ASSERT_GE(result.pulses.histogram.size(), 1u);
  EXPECT_EQ(result.pulses.histogram[0], 2u) << "0x11 at 1 and 0xFF at 3 were there";
  // Bytes that needed no pulse still count as handled, so this is 4 and not 2.
  EXPECT_EQ(result.pulses.bytes, 4u);
}

TEST(VerifyPass, CountsBytesAndBitsBothWaysAndStopsBetweenBytes) {
  std::vector<std::uint8_t> image(0x800, 0xFF);
  image[2] = 0x0F;  // wanted F0: 4 bits not erased, 4 not programmed
  image[6] = 0x00;  // wanted FF in a blank check
  CardRig rig(SocketKind::k2716, image);
  for (int i = 0; i < 8; ++i) rig.buffer->PutBufferByte(i, 0xFF);
  rig.buffer->PutBufferByte(2, 0xF0);
  rig.buffer->PutBufferByte(6, 0x00);
  rig.ports.PowerUp(5);
  RecordingObserver watch;
  // Only address 2 differs: 0x0F against 0xF0 is wrong in all eight bits, four each way, so one
  // byte adds to both bit counts. Address 6 holds 0x00 as wanted.
  const PassResult compared = ComparePass(rig.ports, {0, 0, 8}, *rig.buffer, watch, 10);
  EXPECT_TRUE(compared.complete);
  EXPECT_EQ(compared.same, 7u);
  EXPECT_EQ(compared.different, 1u);
  EXPECT_EQ(compared.bitsNotProgrammed, 4u);
  EXPECT_EQ(compared.bitsNotErased, 4u);
  ASSERT_EQ(compared.first.size(), 1u);
  EXPECT_EQ(compared.first[0].address, 2);
  EXPECT_EQ(watch.differences, (std::vector<std::int32_t>{2}));

  RecordingObserver blankWatch;
  // A blank check wants 0xFF everywhere, so address 6 now counts too: 4 zero bits at address 2 and
  // 8 at address 6. The limit of 1 shortens the list only; the counts and the observer still get
  // both bytes.
  const PassResult blank = BlankPass(rig.ports, 0x800, blankWatch, 1);
  EXPECT_EQ(blank.different, 2u);
  EXPECT_EQ(blank.bitsNotErased, 4u + 8u);
  EXPECT_EQ(blank.first.size(), 1u) << "the limit";
  EXPECT_EQ(blankWatch.differences, (std::vector<std::int32_t>{2, 6}));

  RecordingObserver stop;
  stop.stopAtByte = 4;
  const PassResult stopped = ComparePass(rig.ports, {0, 0, 8}, *rig.buffer, stop);
  EXPECT_FALSE(stopped.complete);
  EXPECT_FALSE(stopped.Ok());
  // The stop is asked before byte 4 is judged, so just bytes 0 to 3 are in the counts.
  EXPECT_EQ(stopped.same + stopped.different, 4u);
}

TEST(ProgramRange, TheOverprogramPulsesOfThe2716AreCountedApart) {
  CardRig rig(SocketKind::k2716);
  for (int i = 0; i < 6; ++i) rig.buffer->PutBufferByte(i, static_cast<std::uint8_t>(0xA0 + i));
  RecordingObserver watch;
  rig.ports.PowerUp(5);
  const WriteResult result = ProgramRange(rig.ports, {0, 0, 6}, *rig.buffer, false, watch);
  ASSERT_EQ(result.end, WriteEnd::Done);
  std::uint64_t shortPulses = 0;
  std::uint64_t longMicros = 0;
  for (const cardsim::PulseRecord& pulse : rig.card.Pulses()) {
    // Width tells the two kinds apart: the long pulse lasts 3 ms for each short one before it, so
    // even the shortest is 3000 microseconds and falls above this limit.
    if (pulse.widthMicros < 2000) {
      ++shortPulses;
    } else {
      longMicros += static_cast<std::uint64_t>(pulse.widthMicros);
    }
  }
  EXPECT_EQ(result.pulses.total, shortPulses);
  EXPECT_EQ(result.pulses.overprogram, 6u) << "one after each byte's series";
  EXPECT_EQ(result.pulses.total + result.pulses.overprogram, rig.card.Pulses().size());
  EXPECT_EQ(result.pulses.overprogramMs * 1000, longMicros);
  // The factor holds for the sum because it holds for each byte: a byte verified after 2 short
  // pulses gets one long pulse of 6 ms.
  EXPECT_EQ(result.pulses.overprogramMs, 3 * result.pulses.total);
}

TEST(PulseStats, AddsALaterStretchAsIfCountedInOne) {
  PulseStats one;
  PulseStats first;
  PulseStats later;
  for (std::int32_t address = 0; address < 20; ++address) {
    // Addresses 3, 10 and 17 take 9 pulses. The split at 8 puts the first of them in one stretch
    // and the others in the next, so Add has to join the places of an equal maximum.
    const unsigned pulses = address % 7 == 3 ? 9 : 1;
    one.Count(address, pulses, 3 * pulses, 1);
    (address < 8 ? first : later).Count(address, pulses, 3 * pulses, 1);
  }
  PulseStats none;
  none.Add(first);
  none.Add(later);
  // Adding empty statistics must change nothing, and adding to empty ones must take over the
  // maximum with its addresses.
  none.Add(PulseStats{});
  EXPECT_EQ(none.histogram, one.histogram);
  EXPECT_EQ(none.total, one.total);
  EXPECT_EQ(none.overprogram, 20u);
  EXPECT_EQ(none.overprogramMs, one.overprogramMs);
  EXPECT_EQ(none.bytes, one.bytes);
  EXPECT_EQ(none.most, one.most);
  EXPECT_EQ(none.mostAt, one.mostAt);
}

TEST(PulseStats, KeepsTheMostAndWhere) {
  PulseStats stats;
  for (std::int32_t address = 0; address < 20; ++address) stats.Count(address, address % 7 == 3 ? 9 : 1);
  EXPECT_EQ(stats.bytes, 20u);
  EXPECT_EQ(stats.total, 17u + 3u * 9u);
  EXPECT_EQ(stats.most, 9u);
  // Addresses that tie for the maximum are all kept, in the order counted.
  EXPECT_EQ(stats.mostAt, (std::vector<std::int32_t>{3, 10, 17}));
  EXPECT_EQ(stats.histogram[1], 17u);
  EXPECT_EQ(stats.histogram[9], 3u);
  // The total is 17 + 27 = 44 pulses over 20 bytes, an average of 2.2; 44.0 keeps the division
  // from being cut to 2.
  EXPECT_DOUBLE_EQ(stats.Average(), 44.0 / 20);
}

}  // namespace
}  // namespace q19::chipio
