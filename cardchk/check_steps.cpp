// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/check_steps.h"

namespace q19::cardchk {
namespace {

// Lays out the voltage check as a constant table in which a row pairs operations on the card with
// the pins to measure and the level expected on each. The small builders turn one register change
// into a CardStep, and the short level names keep the pin lists readable. A pin that was high in
// one row is usually marked low in the next, so the order of rows matters as much as their
// content. A row may hold at most six operations and fourteen marks, the sizes of CheckStep's
// arrays; row 4 uses both in full.
constexpr CardStep Draw() { return {CardOp::DrawScreen, 0}; }
// ResetTestCard ends in mode 0x82, where Port B is an input. The mode 0x80 that follows makes it
// an output, so that PortB operations such as the one in row 12 can drive the data pins.
constexpr CardStep Reset() { return {CardOp::Reset, 0}; }
constexpr CardStep Socket(TestChip t) { return {CardOp::Socket, t}; }
// Only 6 selects the 6 V supply in TestVccOn; another number gives 5 V.
constexpr CardStep Vcc(int volts) { return {CardOp::VccOn, static_cast<std::uint16_t>(volts)}; }
// Takes an index, not volts: Vpp(kVpp21) stores 1, which picks 0x20 from kVppLevelBits.
constexpr CardStep Vpp(int level) { return {CardOp::VppOn, static_cast<std::uint16_t>(level)}; }
constexpr CardStep Addr(std::uint16_t a) { return {CardOp::Address, a}; }
constexpr CardStep PortB(std::uint8_t v) { return {CardOp::WritePortB, v}; }
// The mask stays in PortCImage and so carries over into later rows until ClearC or Reset removes
// it: row 22 raises the output enable line, and row 23 drops it before marking pin 24 low.
constexpr CardStep SetC(std::uint8_t m) { return {CardOp::SetPortC, m}; }
constexpr CardStep ClearC(std::uint8_t m) { return {CardOp::ClearPortC, m}; }
constexpr CardStep SetCtl(std::uint8_t m) { return {CardOp::SetControl, m}; }
constexpr CardStep ClearCtl(std::uint8_t m) { return {CardOp::ClearControl, m}; }
// In row 0 this empties the latch that Socket has just loaded, but ControlImage keeps the socket
// code until the reset in row 1 zeroes it.
constexpr CardStep ClearLatch() { return {CardOp::ClearControlLatch, 0}; }
constexpr CardStep ModeWrite() { return {CardOp::ModeWrite, 0}; }
// Bit 7 is not kept in PortCImage, so the next Port C write drops it. Row 38 therefore puts Addr
// first, and the address strobes of row 39 take pin 2 low again without a separate clear.
constexpr CardStep A16High() { return {CardOp::AddressLine16High, 0}; }

constexpr int kVpp12 = 0, kVpp21 = 1, kVpp25 = 2;  // level indices

constexpr PinLevel L = PinLevel::LevelLow;
constexpr PinLevel H = PinLevel::LevelHigh;
constexpr PinLevel V5 = PinLevel::LevelVcc5;
constexpr PinLevel V6 = PinLevel::LevelVcc6;
constexpr PinLevel P12 = PinLevel::LevelVpp12;
constexpr PinLevel P21 = PinLevel::LevelVpp21;
constexpr PinLevel P25 = PinLevel::LevelVpp25;

}  // namespace

// Each step builds on the card state of the one before unless it starts with a reset. The
// 2716 part walks a single high line over every address, data and control pin; the later
// chip types check only the pins whose wiring differs.
const std::array<CheckStep, kCheckStepCount> kCheckSteps = {{
    /* 0 */ {{Draw(), Addr(0x0000), Socket(k271001), ClearLatch(), ModeWrite()}, {}},
    /* 1 */ {{Reset(), Socket(k2716), Vcc(5), Vpp(kVpp12)}, {{28, V5}, {30, V5}, {32, V5}, {1, P12}, {25, P12}}},
    /* 2 */ {{Reset(), Socket(k2716), Vcc(6), Vpp(kVpp21)}, {{28, V6}, {30, V6}, {32, V6}, {1, P21}, {25, P21}}},
    /* 3 */ {{Reset(), Socket(k2716), Vcc(6), Vpp(kVpp25)}, {{1, P25}, {25, P25}}},
    /* 4 */ {{Reset(), PortB(0x00), Socket(k2716), Vpp(kVpp12), Vcc(5), Addr(0x0080)},
             {{28, V5}, {30, V5}, {32, V5}, {1, P12}, {25, P12},
              {13, L}, {14, L}, {15, L}, {17, L}, {18, L}, {19, L}, {20, L}, {21, L}, {5, H}}},
    /* 5 */ {{Addr(0x0040)}, {{5, L}, {6, H}}},
    /* 6 */ {{Addr(0x0020)}, {{6, L}, {7, H}}},
    /* 7 */ {{Addr(0x0010)}, {{7, L}, {8, H}}},
    /* 8 */ {{Addr(0x0008)}, {{8, L}, {9, H}}},
    /* 9 */ {{Addr(0x0004)}, {{9, L}, {10, H}}},
    /* 10 */ {{Addr(0x0002)}, {{10, L}, {11, H}}},
    /* 11 */ {{Addr(0x0001)}, {{11, L}, {12, H}}},
    /* 12 */ {{Addr(0x0000), PortB(0x01)}, {{12, L}, {13, H}}},
    /* 13 */ {{PortB(0x02)}, {{13, L}, {14, H}}},
    /* 14 */ {{PortB(0x04)}, {{14, L}, {15, H}}},
    /* 15 */ {{PortB(0x08)}, {{15, L}, {17, H}}},
    /* 16 */ {{PortB(0x10)}, {{17, L}, {18, H}}},
    /* 17 */ {{PortB(0x20)}, {{18, L}, {19, H}}},
    /* 18 */ {{PortB(0x40)}, {{19, L}, {20, H}}},
    /* 19 */ {{PortB(0x80)}, {{20, L}, {21, H}}},
    /* 20 */ {{PortB(0x00), Addr(0x0000), SetCtl(kChipEnableLine)}, {{21, L}, {22, H}}},
    /* 21 */ {{ClearCtl(kChipEnableLine), Addr(0x0400)}, {{22, L}, {23, H}}},
    /* 22 */ {{Addr(0x0000), SetC(kOutputEnableLine)}, {{23, L}, {24, H}}},
    /* 23 */ {{ClearC(kOutputEnableLine), Addr(0x0200)}, {{24, L}, {26, H}}},
    /* 24 */ {{Addr(0x0100)}, {{26, L}, {27, H}}},
    /* 25 */ {{Reset(), Socket(k2732), Vpp(kVpp12), Vcc(5), SetC(kOutputEnableLine), Addr(0x0800)},
              {{27, L}, {25, H}, {24, P12}}},
    /* 26 */ {{Reset(), Socket(k2764), Vpp(kVpp12), Vcc(5), Addr(0x1000)},
              {{28, L}, {24, L}, {25, L}, {3, P12}, {4, H}}},
    /* 27 */ {{Addr(0x0000), SetC(kOutputEnableLine)}, {{4, L}, {24, H}}},
    /* 28 */ {{ClearC(kOutputEnableLine), Addr(0x0800)}, {{24, L}, {25, H}}},
    /* 29 */ {{Addr(0x2000)}, {{25, L}, {28, H}}},
    /* 30 */ {{Addr(0x0000), SetC(kProgramLine)}, {{28, L}, {29, H}}},
    /* 31 */ {{ClearC(kProgramLine), Reset(), Socket(k27256), Vpp(kVpp12), Vcc(5), Addr(0x0800)},
              {{29, L}, {25, H}}},
    /* 32 */ {{Addr(0x2000)}, {{25, L}, {28, H}}},
    /* 33 */ {{Addr(0x4000)}, {{28, L}, {29, H}}},
    /* 34 */ {{Reset(), Socket(k27512), Vpp(kVpp12), Vcc(5), SetC(kOutputEnableLine), Addr(0x8000)},
              {{24, P12}, {29, L}, {3, H}}},
    /* 35 */ {{ClearC(kOutputEnableLine), Addr(0x0800)}, {{3, L}, {25, H}}},
    /* 36 */ {{Addr(0x2000)}, {{25, L}, {28, H}}},
    /* 37 */ {{Addr(0x4000)}, {{28, L}, {29, H}}},
    /* 38 */ {{Reset(), Socket(k271001), Vpp(kVpp12), Vcc(5), Addr(0x0000), A16High()},
              {{24, L}, {29, L}, {2, H}}},
    /* 39 */ {{Addr(0x8000)}, {{2, L}, {3, H}}},
    /* 40 */ {{Addr(0x0000), SetC(kOutputEnableLine)}, {{3, L}, {24, H}}},
    /* 41 */ {{ClearC(kOutputEnableLine), Addr(0x0800)}, {{24, L}, {25, H}}},
    /* 42 */ {{Addr(0x2000)}, {{25, L}, {28, H}}},
    /* 43 */ {{Addr(0x4000)}, {{28, L}, {29, H}}},
}};

}  // namespace q19::cardchk
