// SPDX-License-Identifier: GPL-3.0-or-later
// Writing all of a buffer to a descriptor: an interrupted or short write goes on where it
// stopped, and the outcome is a value (EPIPE among them), never a signal or a throw.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace q19::fileio {

// Asked before every write after the first, that is after a short or interrupted one (a
// signal cuts a blocked write short): true ends the write with EINTR (the program is
// stopping); without it the write goes on.
using StopAsk = std::function<bool()>;

// 0 when every byte is written, else the errno of the write that failed; a write that
// takes nothing counts as ENOSPC. `written`, when given, counts the bytes taken.
[[nodiscard]] int WriteAll(int fd, std::span<const std::uint8_t> bytes, const StopAsk& stop = {},
                           std::size_t* written = nullptr);
[[nodiscard]] int WriteAll(int fd, std::string_view bytes, const StopAsk& stop = {},
                           std::size_t* written = nullptr);
// The same at `offset`, without moving the file position.
[[nodiscard]] int WriteAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

}  // namespace q19::fileio
