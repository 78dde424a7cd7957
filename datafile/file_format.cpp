// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "datafile/file_format_lines.h"
#include "datafile/image_hex_reader.h"
#include "datafile/srecord_reader.h"

namespace q19::datafile {
namespace {

struct FormatName {
  ImageFormat format;
  std::string_view name;
};
constexpr FormatName kNames[] = {
    {ImageFormat::Binary, "bin"}, {ImageFormat::IntelHex, "ihex"}, {ImageFormat::Srecord, "srec"}};

struct Extension {
  std::string_view extension;
  ImageFormat format;
};
constexpr Extension kExtensions[] = {
    {".hex", ImageFormat::IntelHex}, {".ihx", ImageFormat::IntelHex}, {".ihex", ImageFormat::IntelHex},
    {".srec", ImageFormat::Srecord}, {".s19", ImageFormat::Srecord},  {".s28", ImageFormat::Srecord},
    {".s37", ImageFormat::Srecord},  {".mot", ImageFormat::Srecord},  {".mhx", ImageFormat::Srecord},
};

bool AllHexDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Editors of other systems begin a text file with the UTF-8 byte order mark; it is no part of a
// record, and taking the file for binary would put its text into the chip.
std::string_view WithoutByteOrderMark(std::string_view content) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  return content.starts_with(kByteOrderMark) ? content.substr(kByteOrderMark.size()) : content;
}

}  // namespace

std::string_view ImageFormatName(ImageFormat format) {
  for (const FormatName& entry : kNames) {
    if (entry.format == format) return entry.name;
  }
  return {};
}

std::optional<ImageFormat> ImageFormatByName(std::string_view name) {
  for (const FormatName& entry : kNames) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

ImageFormat ImageFormatByExtension(std::string_view fileName) {
  const std::string lower = Lower(fileName);
  for (const Extension& entry : kExtensions) {
    if (lower.size() > entry.extension.size() && lower.ends_with(entry.extension)) return entry.format;
  }
  return ImageFormat::Binary;
}

ImageFormat DetectImageFormat(std::string_view content) {
  RecordLines lines(WithoutByteOrderMark(content));
  std::string_view first;
  if (!lines.Next(first)) return ImageFormat::Binary;
  if (first.front() == ':' && AllHexDigits(first.substr(1))) return ImageFormat::IntelHex;
  if (first.size() >= 2 && first[0] == 'S' && first[1] >= '0' && first[1] <= '9' &&
      AllHexDigits(first.substr(2))) {
    return ImageFormat::Srecord;
  }
  return ImageFormat::Binary;
}

LoadResult LoadImage(std::string_view content, ImageFormat format, DataImage& image,
                     const LoadOptions& options) {
  switch (format) {
    case ImageFormat::IntelHex: return ReadIntelHex(WithoutByteOrderMark(content), image, options);
    case ImageFormat::Srecord: return ReadSrecords(WithoutByteOrderMark(content), image, options);
    case ImageFormat::Binary: break;
  }
  LoadResult result;
  if (content.size() > AddressSpace) {
    result.error = LoadError::AddressOverflow;
    return result;
  }
  if (const auto clash = image.Put(0, content, options.overlap)) {
    result.error = LoadError::Overlap;
    result.overlap = *clash;
  }
  return result;
}

WriteOutcome WriteBinaryImage(const DataImage& image, std::uint32_t first, std::uint64_t length,
                              std::uint8_t fill, ImageSink& out) {
  constexpr std::uint64_t kPiece = 0x10000;  // a file far larger than memory is written piece by piece
  length = std::min(length, AddressSpace - first);
  for (std::uint64_t done = 0; done < length; done += kPiece) {
    const auto piece = image.Flatten(static_cast<std::uint32_t>(first + done),
                                     static_cast<std::size_t>(std::min(kPiece, length - done)), fill);
    if (!out.Write({reinterpret_cast<const char*>(piece.data()), piece.size()}))
      return WriteOutcome::SinkFailed;
  }
  return WriteOutcome::Written;
}

}  // namespace q19::datafile
