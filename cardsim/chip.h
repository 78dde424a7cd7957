// SPDX-License-Identifier: GPL-3.0-or-later
// The chip in the socket: its cells as an EPROM keeps them. Programming only turns 1 bits
// into 0, and a cell takes a number of 1 ms pulses before it switches.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cardsim/chip_kind.h"

namespace q19::cardsim {

class Chip {
 public:
  // `image` holds ImageSize(kind) bytes (other sizes are padded with 0xFF or cut);
  // `seed` decides which cells are slow to program.
  Chip(ChipKind kind, std::vector<std::uint8_t> image, std::uint64_t seed);

  ChipKind Kind() const { return info_->kind; }
  const ChipKindInfo& Info() const { return *info_; }
  const std::vector<std::uint8_t>& Image() const { return cells_; }
  // Hears of every cell that programming changes, as it changes: the image file keeps it
  // at once. An unlocked 8751's lock cell is never reported, so its file stays its 4 KiB
  // of program memory.
  using CellWriter = std::function<void(std::uint32_t cell, std::uint8_t value)>;
  void SetCellWriter(CellWriter writer) { cellWriter_ = std::move(writer); }
  bool Modified() const { return modified_; }
  bool Locked() const;  // the 8751's lock cell is programmed
  bool Damaged() const { return damaged_; }
  void MarkDamaged() { damaged_ = true; }

  // What the outputs carry when the chip is read at `address` (higher bits ignored).
  std::uint8_t Output(std::uint32_t address) const {
    if (locked_) return 0xFF;
    const std::uint32_t cell = address & (info_->size - 1);
    return flags_.empty() ? cells_[cell] : OutputWithFaults(cell);
  }

  // The cell a pulse at `address` programs (for the 8751, A12 reaches the lock cell).
  std::uint32_t ProgramCell(std::uint32_t address) const;
  // Microseconds of programming pulse the cell takes before it switches; 0 = never.
  std::int64_t ProgramTimeMicros(std::uint32_t cell) const;
  // How many 1 ms pulses the cell takes (0 = never).
  unsigned PulsesNeeded(std::uint32_t cell) const;

  // A pulse under every condition programming needs: the 0 bits of `value` reach the cell
  // once it has had its time. Nothing changes on a locked 8751.
  void ApplyPulse(std::uint32_t address, std::uint8_t value, std::int64_t widthMicros);

  // Faults: a weak cell never switches; a stuck cell reads 0x00 whatever it holds.
  void MakeWeak(std::uint32_t cell);
  void MakeStuckAtZero(std::uint32_t cell);

 private:
  static constexpr std::uint8_t kWeak = 0x01;
  static constexpr std::uint8_t kStuckAtZero = 0x02;

  std::uint8_t OutputWithFaults(std::uint32_t cell) const;
  std::uint8_t Flags(std::uint32_t cell) const { return flags_.empty() ? 0 : flags_[cell]; }
  void SetFlag(std::uint32_t cell, std::uint8_t flag);

  const ChipKindInfo* info_;
  std::vector<std::uint8_t> cells_;    // the contents, as the image file keeps them
  std::vector<std::uint8_t> flags_;    // fault flags per cell; empty while there are none
  std::vector<std::int32_t> charge_;   // microseconds of pulse toward each cell's pending change
  std::uint64_t seed_;
  CellWriter cellWriter_;              // the image file, when the chip is kept
  bool locked_ = false;                // cached lock state (8751)
  bool modified_ = false;              // cells changed since the image was read
  bool damaged_ = false;               // a too high programming voltage reached it
};

}  // namespace q19::cardsim
