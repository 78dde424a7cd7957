// SPDX-License-Identifier: GPL-3.0-or-later
// What the load and save commands share: the name prompt, the field colour, the name kept
// in the settings, and the messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/data_file.h"
#include "kestrel/kit/boxes.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {

inline constexpr std::uint8_t FileWindowBody = 0x70;
inline constexpr std::uint8_t FileWindowFrame = 0x7F;
inline constexpr int FilePromptColumn = 22;

inline constexpr std::string_view FileNotFound = "File not found";
inline constexpr std::string_view FileReadError = "Error reading file";
inline constexpr std::string_view BadDriveOrDirectory = "Error in drive or directory name";
inline constexpr std::string_view InsufficientDiskSpace = "Insufficient disk space";
inline constexpr std::string_view DiskIoErrorTerminated = "Disk I/O error: program terminated.";

// "Name: " at row 11, column 22, preset with the current DataFileName; empty on Escape or
// when the program is ending.
std::optional<std::string> AskDataFileName(KestrelContext& ctx, std::uint8_t field);

// "Buffer start address (hex): " on `row`; Cancelled after Escape, Bad after the message of
// a value that does not parse or lies past the buffer's end.
HexAnswer::Kind AskFileBufferStart(KestrelContext& ctx, int row, std::uint8_t field, std::int32_t& start);

// "Data length, bytes (hex):   " on `row`, preset with `fallback`; the answer is cut to what
// the buffer holds from `bufferStart`. Cancelled after Escape, Bad after the message of a
// value that does not parse.
HexAnswer::Kind AskFileLength(KestrelContext& ctx, int row, std::uint8_t field, std::int32_t fallback,
                              std::int32_t bufferStart, std::int32_t& length);

// Keeps the first 255 characters of `fileSystemName`, as shown, in DataFileName and
// redraws the status line.
void SetDataFileName(KestrelContext& ctx, std::string_view fileSystemName);

// The folder that relative names start from ("/" when it cannot be told).
std::filesystem::path CurrentDirectory();

// A failure the program cannot go on from: it ends with a non-zero status and a line on
// standard output naming the file and the failure.
void EndOnFileFailure(KestrelContext& ctx, std::string_view fileName, std::string_view what, const IoResult& result);

}  // namespace q19::kestrel
