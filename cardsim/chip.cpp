// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/chip.h"

#include <algorithm>
#include <limits>

namespace q19::cardsim {
namespace {

constexpr std::int64_t kPulseMicros = 1000;        // the pulse the cells' needs are counted in
constexpr std::int64_t k8755CycleMicros = 50000;   // the 8755A programs in one 50 ms cycle

std::uint64_t Mix(std::uint64_t x) {
  // splitmix64: a well spread hash, so neighbouring cells differ.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

Chip::Chip(ChipKind kind, std::vector<std::uint8_t> image, std::uint64_t seed)
    : info_(&KindInfo(kind)), cells_(std::move(image)), seed_(seed) {
  cells_.resize(ImageSize(kind), 0xFF);
  locked_ = kind == ChipKind::k8751 && cells_[k8751LockAddress] != 0xFF;
}

bool Chip::Locked() const { return locked_; }

std::uint32_t Chip::ProgramCell(std::uint32_t address) const {
  if (info_->kind == ChipKind::k8751 && (address & k8751LockAddress)) return k8751LockAddress;
  return address & (info_->size - 1);
}

unsigned Chip::PulsesNeeded(std::uint32_t cell) const {
  if (Flags(cell) & kWeak) return 0;
  // Most cells switch at the first pulse; about one in ten takes 2 to 8, one in a hundred
  // 9 to 25, so the whole pulse series of the programmer gets its use.
  const std::uint64_t h = Mix(seed_ * 0x100000001B3ull ^ cell);
  const unsigned r = static_cast<unsigned>(h % 1000);
  if (r < 900) return 1;
  if (r < 990) return 2 + static_cast<unsigned>((h >> 16) % 7);
  return 9 + static_cast<unsigned>((h >> 32) % 17);
}

std::int64_t Chip::ProgramTimeMicros(std::uint32_t cell) const {
  if (Flags(cell) & kWeak) return 0;
  if (info_->kind == ChipKind::k8755A) return k8755CycleMicros;
  return kPulseMicros * PulsesNeeded(cell);
}

void Chip::ApplyPulse(std::uint32_t address, std::uint8_t value, std::int64_t widthMicros) {
  if (locked_) return;
  const std::uint32_t cell = ProgramCell(address);
  if ((cells_[cell] & ~value) == 0) return;  // only 1 bits can turn to 0: nothing pending
  const std::int64_t needed = ProgramTimeMicros(cell);
  if (needed == 0) return;  // a weak cell never takes it
  if (charge_.empty()) charge_.assign(cells_.size(), 0);
  const std::int64_t total = std::min<std::int64_t>(
      charge_[cell] + std::max<std::int64_t>(widthMicros, 0), std::numeric_limits<std::int32_t>::max());
  if (total < needed) {
    charge_[cell] = static_cast<std::int32_t>(total);
    return;
  }
  charge_[cell] = 0;
  cells_[cell] &= value;
  modified_ = true;
  if (cellWriter_) cellWriter_(cell, cells_[cell]);
  if (cell == k8751LockAddress && info_->kind == ChipKind::k8751) locked_ = true;
}

void Chip::MakeWeak(std::uint32_t cell) { SetFlag(cell, kWeak); }

void Chip::MakeStuckAtZero(std::uint32_t cell) { SetFlag(cell, kStuckAtZero); }

std::uint8_t Chip::OutputWithFaults(std::uint32_t cell) const {
  return (flags_[cell] & kStuckAtZero) ? 0x00 : cells_[cell];
}

void Chip::SetFlag(std::uint32_t cell, std::uint8_t flag) {
  if (cell >= cells_.size()) return;
  if (flags_.empty()) flags_.assign(cells_.size(), 0);
  flags_[cell] |= flag;
}

}  // namespace q19::cardsim
