// SPDX-License-Identifier: GPL-3.0-or-later
// KESTREL.CFG: the settings record, 288 bytes in file order, with no header or checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace q19::kestrel {

inline constexpr std::size_t SettingsSize = 288;
inline constexpr std::size_t DataFileNameSize = 256;  // a length byte and 255 characters
inline constexpr std::size_t ReservedSize = 26;

// The four On/Off option bytes, in file order.
enum OptionIndex : std::size_t { WriteWithVcc6 = 0, QuickMode = 1, Sound = 2, Explode = 3 };
inline constexpr std::size_t OptionCount = 4;
static_assert(OptionCount == Explode + 1, "OptionCount counts every OptionIndex");

struct Settings {
  std::uint8_t ChipIndex = 0;                             // 0..8, menu order of the chip types
  std::array<std::uint8_t, DataFileNameSize> DataFileName{};  // counted string
  std::array<std::uint8_t, OptionCount> Options{};        // 0 = Off, 1 = On
  std::array<std::uint8_t, ReservedSize> Reserved{};      // kept as read, never looked at
  std::uint8_t FileFormat = 0;                            // 0 = Binary, 1 = Intel HEX

  // The counted characters of DataFileName (CP866 bytes).
  std::string DataFileNameText() const;
  // Stores up to 255 characters; the bytes past the new length become 0.
  void SetDataFileName(std::string_view name);

  // An option byte other than 0 counts as On; it is kept as it stands until changed.
  bool Option(OptionIndex index) const { return Options[index] != 0; }
  void SetOption(OptionIndex index, bool on) { Options[index] = on ? 1 : 0; }
};

// The record in file order.
std::array<std::uint8_t, SettingsSize> EncodeSettings(const Settings& settings);
// Fills `settings` from up to 288 bytes: a field the bytes do not reach keeps what it held,
// byte by byte. A ChipIndex above 8 becomes 0; every other byte is taken as it stands.
void DecodeSettings(std::span<const std::uint8_t> bytes, Settings& settings);

enum class SettingsFileStatus { Ok, NotFound, IoError };

// Reads the file over `settings` (a short file is no error). Anything but a regular file
// (a FIFO, a device, a folder, a link to one) counts as no settings file. `error` names
// the failure.
SettingsFileStatus ReadSettingsFile(const std::filesystem::path& path, Settings& settings,
                                    std::string& error);
// Writes the 288 bytes to a temporary file beside the file and renames it over it with
// its mode, so a failed write never leaves a cut-down settings file; a link updates the
// file it names. Where the folder takes no temporary file, the file is rewritten in place.
// Only a regular file is written (or a new one where nothing stands): over anything else
// `error` is "PATH: not a regular file" and nothing is touched.
bool WriteSettingsFile(const std::filesystem::path& path, const Settings& settings,
                       std::string& error);

}  // namespace q19::kestrel
