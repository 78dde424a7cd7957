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

// Tells which format a data file has, by name, extension or content, and moves its bytes into or
// out of a DataImage. DetectImageFormat judges by the first record line alone, while
// ClassifyContent falls back on a search through the lines if the content is text. LoadImage takes
// the whole content and LoadRecords takes it in pieces; both drop a leading byte order mark from
// record text before the Intel HEX or S-record reader sees it. Binary content goes in unchanged
// from address 0, and WriteBinaryImage sends a range out with its gaps filled.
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
// The entries must be in lower case, because ImageFormatByExtension lowers the file name before it
// compares.
constexpr Extension kExtensions[] = {
    {".hex", ImageFormat::IntelHex}, {".ihx", ImageFormat::IntelHex}, {".ihex", ImageFormat::IntelHex},
    {".srec", ImageFormat::Srecord}, {".s19", ImageFormat::Srecord},  {".s28", ImageFormat::Srecord},
    {".s37", ImageFormat::Srecord},  {".mot", ImageFormat::Srecord},  {".mhx", ImageFormat::Srecord},
};

// An empty text gives false, so a lone ":" or "S1" is no record. The cast is needed because
// isxdigit is undefined for negative values, which a char above 0x7F can have.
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

// The match is exact, case included: "bin" is found, "BIN" gives nullopt.
std::optional<ImageFormat> ImageFormatByName(std::string_view name) {
  for (const FormatName& entry : kNames) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

ImageFormat ImageFormatByExtension(std::string_view fileName) {
  const std::string lower = Lower(fileName);
  for (const Extension& entry : kExtensions) {
    // The name must be longer than the extension, so a file called just ".hex" counts as binary
    // while "A.HEX" is Intel HEX.
    if (lower.size() > entry.extension.size() && lower.ends_with(entry.extension)) return entry.format;
  }
  return ImageFormat::Binary;
}

// Count and checksum play no part here: a damaged first record still selects its format, and the
// reader can then report the error with its line. Content without a line to look at is binary.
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

namespace {

bool IsText(std::string_view content) {
  // One Ctrl-Z at the very end, the old DOS end-of-file mark, is allowed; anywhere else it fails
  // as a control character.
  if (!content.empty() && content.back() == '\x1A') content.remove_suffix(1);
  // Content without any line break is not taken for text, and that includes empty content.
  if (content.find_first_of("\n\r") == std::string_view::npos) return false;
  for (std::size_t i = 0; i < content.size();) {
    const auto c = static_cast<unsigned char>(content[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7F) return false;
      ++i;
      continue;
    }
    // A UTF-8 lead byte and its continuation bytes; anything else is not text.
    const std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // Checked before the loop reads ahead, so a character cut off by the end of the content is
    // rejected rather than read past. For example, 0xC3 needs one more byte.
    if (length == 0 || content.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(content[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// The shortest records: an Intel HEX end record (":00000001FF"), an S-record of a 16-bit
// address and its checksum ("S9030000FC").
ContentKind RecordLineKind(std::string_view line) {
  // The minimum length matters because any line of a text may be tried here: ":12" in prose stays
  // text, though as a first line it is enough for DetectImageFormat.
  if (line.size() >= 11 && line.front() == ':' && AllHexDigits(line.substr(1))) return ContentKind::IntelHex;
  if (line.size() >= 10 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9' && AllHexDigits(line.substr(2))) {
    return ContentKind::Srecord;
  }
  return ContentKind::Text;
}

}  // namespace

// Record lines further down still decide the kind, so a text with a heading above its records is
// classed by the first line that looks like one. Content that fails IsText is never searched.
ContentKind ClassifyContent(std::string_view content) {
  switch (DetectImageFormat(content)) {
    case ImageFormat::IntelHex: return ContentKind::IntelHex;
    case ImageFormat::Srecord: return ContentKind::Srecord;
    case ImageFormat::Binary: break;
  }
  content = WithoutByteOrderMark(content);
  if (!IsText(content)) return ContentKind::Binary;
  RecordLines lines(content);
  for (std::string_view line; lines.Next(line);) {
    if (const ContentKind kind = RecordLineKind(line); kind != ContentKind::Text) return kind;
  }
  return ContentKind::Text;
}

LoadResult LoadImage(std::string_view content, ImageFormat format, DataImage& image,
                     const LoadOptions& options) {
  switch (format) {
    case ImageFormat::IntelHex: return ReadIntelHex(WithoutByteOrderMark(content), image, options);
    case ImageFormat::Srecord: return ReadSrecords(WithoutByteOrderMark(content), image, options);
    case ImageFormat::Binary: break;
  }
  // For binary content the byte order mark is kept, as those bytes are data, and the result's line
  // stays 0 because there are no lines to count.
  LoadResult result;
  // Tested before Put, so content that is too large leaves the image untouched. Content of exactly
  // AddressSpace bytes still fits.
  if (content.size() > AddressSpace) {
    result.error = LoadError::AddressOverflow;
    return result;
  }
  // The image is not rolled back on a clash: the bytes before the clashing address stay stored.
  if (const auto clash = image.Put(0, content, options.overlap)) {
    result.error = LoadError::Overlap;
    result.overlap = *clash;
  }
  return result;
}

namespace {

// The pieces with the byte order mark before the first one left out.
class PiecesWithoutMark final : public TextPieces {
 public:
  // Only a reference is kept, so the wrapped pieces must outlive this object.
  explicit PiecesWithoutMark(TextPieces& text) : text_(text) {}
  bool Next(std::string_view& piece) override {
    if (!text_.Next(piece)) return false;
    // Only the first piece is trimmed; the same three bytes at the start of a later piece belong
    // to the text.
    if (first_) piece = WithoutByteOrderMark(piece);
    first_ = false;
    return true;
  }

 private:
  TextPieces& text_;
  bool first_ = true;
};

}  // namespace

// Every format other than Srecord goes to the Intel HEX reader, Binary included, so callers must
// load binary content through LoadImage.
LoadResult LoadRecords(TextPieces& text, ImageFormat format, DataImage& image, const LoadOptions& options) {
  PiecesWithoutMark pieces(text);
  return format == ImageFormat::Srecord ? ReadSrecords(pieces, image, options) : ReadIntelHex(pieces, image, options);
}

WriteOutcome WriteBinaryImage(const DataImage& image, std::uint32_t first, std::uint64_t length,
                              std::uint8_t fill, ImageSink& out) {
  constexpr std::uint64_t kPiece = 0x10000;  // a file far larger than memory is written piece by piece
  // Cuts the range at the top of the address space, which also keeps first + done within 32 bits
  // in the loop. From 0xFFFFFFF0, a length of 0x100 becomes 0x10.
  length = std::min(length, AddressSpace - first);
  // A length of 0x18000 goes out as 0x10000 and 0x8000 bytes. A length of 0 writes nothing and
  // still returns Written.
  for (std::uint64_t done = 0; done < length; done += kPiece) {
    const auto piece = image.Flatten(static_cast<std::uint32_t>(first + done),
                                     static_cast<std::size_t>(std::min(kPiece, length - done)), fill);
    // Pieces already sent stay in the sink when a later write fails.
    if (!out.Write({reinterpret_cast<const char*>(piece.data()), piece.size()}))
      return WriteOutcome::SinkFailed;
  }
  return WriteOutcome::Written;
}

}  // namespace q19::datafile
