// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/laserjet.h"

#include <array>
#include <string_view>

#include "fontconv/console_report.h"
#include "fontconv/glyph.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

// Reads and writes LaserJet soft fonts as a stream of escape sequences. Reading only moves
// forward: the font header gives the block length, the descriptor block is checked against it, and
// then ESC * c starts a character whose record goes into the slot of its code. Numbers in these
// sequences go through one parser, which hands back the byte that ended them, because that byte
// names the command. Reading fills store.file while writing takes store.output, so a merge has to
// run between the two before a descriptor just read can be written.
IoStatus ReadEscapeNumber(InFile& file, EscapeNumber& number) {
  number = EscapeNumber{};
  std::uint16_t value = 0;
  bool digits = false;
  for (;;) {
    std::uint8_t b;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return IoStatus::FileAbort;
    if (b < '0' || b > '9') {
      // -1 keeps "no digits" apart from a real zero: "E" gives -1, "0W" gives 0.
      number.value = digits ? value : -1;
      number.terminator = b;
      return IoStatus::Ok;
    }
    // The cast wraps at 65536, so digits of any length cannot overflow the int: "65601E" gives 65.
    value = static_cast<std::uint16_t>(value * 10 + (b - '0'));
    digits = true;
  }
}

namespace {

enum class Header { Found, NotFound, FileEnded };

constexpr int kHeaderAttempts = 1000;

// Looks for ESC ) s n W from the start of the file. A byte that breaks a partial match is not
// looked at again as the start of a new one.
Header FindFontHeader(InFile& file, std::int32_t& length) {
  // Counts passes, not bytes: a pass takes one byte, or up to three when it begins with ESC.
  for (int attempt = 1; attempt <= kHeaderAttempts; ++attempt) {
    std::uint8_t b;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return Header::FileEnded;
    if (b != kEsc) continue;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return Header::FileEnded;
    if (b != ')') continue;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return Header::FileEnded;
    if (b != 's') continue;
    // A match on the last pass does not count. After 998 other bytes the header matches on pass
    // 999 and is found; after 999 it matches on pass 1000 and is refused.
    if (attempt == kHeaderAttempts) return Header::NotFound;
    EscapeNumber n;
    if (ReadEscapeNumber(file, n) == IoStatus::FileAbort) return Header::FileEnded;
    // Another command after the digits ends the search for good. Missing digits do not: the length
    // is then -1, which ReadDescriptorBlock treats as a block with nothing behind the descriptor.
    if (n.terminator != 'W') return Header::NotFound;
    length = n.value;
    return Header::Found;
  }
  return Header::NotFound;
}

// Bytes 0 and 1 are the declared size, high byte first: 26, 40 or 64. Bytes not tested here may
// hold any value.
bool DescriptorValid(const FontDescriptor& d) {
  const auto& b = d.bytes;
  return b[0] == 0 && (b[1] == 26 || b[1] == 40 || b[1] == 64) && b[2] == 0 && b[4] == 0 &&
         b[5] == 0 && b[12] <= 1 && b[13] <= 1 && b[20] == 0 && b[22] == 0;
}

// The rest of the descriptor block: every "BEFORE" or "BEHIND" in it is followed by a 16-bit
// little-endian length below 256 and that many bytes. False when the block breaks that form.
bool ScanExtension(InFile& file, std::size_t rest, FileDescriptor& fd) {
  static constexpr std::string_view kBefore = "BEFORE", kBehind = "BEHIND";
  std::size_t before = 0, behind = 0;
  while (rest > 0) {
    std::uint8_t b;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return false;
    --rest;
    // Both matches run over the same bytes, since the words share "BE". A mismatch starts again at
    // zero without trying the byte as a first letter, so "BBEFORE" does not match.
    before = b == kBefore[before] ? before + 1 : 0;
    behind = b == kBehind[behind] ? behind + 1 : 0;
    if (before < kBefore.size() && behind < kBehind.size()) continue;
    ByteString& target = before == kBefore.size() ? fd.before : fd.behind;
    before = behind = 0;
    std::uint8_t length[2];
    // The length bytes must lie inside the block, so `rest` is tested before they are read.
    if (rest < 2 || ReadBytesOrFail(file, length, 2) == IoStatus::FileAbort || length[1] != 0)
      return false;
    rest -= 2;
    if (rest < length[0]) return false;
    // Replaces what an earlier marker stored, so the last BEFORE or BEHIND in the block wins.
    target.assign(length[0], 0);
    if (ReadBytesOrFail(file, target.data(), length[0]) == IoStatus::FileAbort) return false;
    rest -= length[0];
  }
  return true;
}

// Reads the descriptor block after the header; false on any fault in it.
bool ReadDescriptorBlock(InFile& file, std::int32_t length, FileDescriptor& fd) {
  if (ReadBytesOrFail(file, fd.descriptor.bytes.data(), kFontDescriptorSize) == IoStatus::FileAbort)
    return false;
  fd.present.fill(true);
  if (!DescriptorValid(fd.descriptor)) return false;
  // A file may declare 40 or 64, but only 26 bytes are kept, so the stored size is set to match
  // them.
  fd.descriptor.SetU16(kDescriptorSizeOffset, kFontDescriptorSize);
  // A block declared shorter than the descriptor holds nothing more.
  const std::size_t rest = length > 26 ? static_cast<std::size_t>(length - 26) : 0;
  if (!file.HasAtLeast(rest)) return false;
  // Without this, strings from a file read earlier would survive a block that has none.
  fd.before.clear();
  fd.behind.clear();
  fd.beforePresent = fd.behindPresent = true;
  return ScanExtension(file, rest, fd);
}

// The length must already be at least kCharacterDescriptorSize, or the unsigned subtraction would
// wrap to a huge limit. A raster smaller than the record is accepted, a larger one is not.
bool CharacterDescriptorValid(const std::uint8_t* d, std::int32_t length) {
  const std::span<const std::uint8_t> record(d, kCharacterDescriptorSize);
  return d[glyph::kFormat] == 4 && d[glyph::kContinuation] == 0 && d[glyph::kSize] == 14 &&
         d[glyph::kClass] == 1 && d[glyph::kOrientation] <= 1 && d[glyph::kReserved] == 0 &&
         DeclaredRaster(record) <= static_cast<std::size_t>(length) - kCharacterDescriptorSize;
}

// Skips to the next ESC * c; false at the end of the file.
bool FindCharacterCode(InFile& file) {
  // This search has no limit on passes. It is also the way back after a rejected character, whose
  // unread bytes are passed over here.
  for (;;) {
    std::uint8_t b;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return false;
    if (b != kEsc) continue;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return false;
    if (b != '*') continue;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return false;
    if (b == 'c') return true;
  }
}

// Rejected is reported and reading goes on, Skipped goes on silently, and the last two end the
// loop in ReadLaserJet.
enum class Character { Stored, Skipped, Rejected, FileEnded, OutOfMemory };

// One character after its ESC * c; `code` is the code as read, for the message.
Character ReadCharacter(FontStore& store, const CodeSet& allowed, InFile& file, std::int32_t& code) {
  EscapeNumber n;
  if (ReadEscapeNumber(file, n) == IoStatus::FileAbort) return Character::FileEnded;
  code = n.value;
  if (n.terminator != 'E' || code < 0 || code > 255) return Character::Rejected;
  for (const std::uint8_t expected : {kEsc, std::uint8_t{'('}, std::uint8_t{'s'}}) {
    std::uint8_t b;
    if (ReadByteOrFail(file, b) == IoStatus::FileAbort) return Character::FileEnded;
    if (b != expected) return Character::Rejected;
  }
  if (ReadEscapeNumber(file, n) == IoStatus::FileAbort) return Character::FileEnded;
  const std::int32_t length = n.value;
  // A record that runs past the end of the file is Rejected, not FileEnded, so the user gets a
  // message with its code.
  if (n.terminator != 'W' || length < static_cast<std::int32_t>(kCharacterDescriptorSize) ||
      !file.HasAtLeast(static_cast<std::size_t>(length)))
    return Character::Rejected;
  const auto size = static_cast<std::size_t>(length);
  // Skipping by length keeps raster bytes from being searched for ESC * c.
  if (!Allows(allowed, code))
    return SkipBytesOrFail(file, size) == IoStatus::Ok ? Character::Skipped : Character::FileEnded;

  // The head is checked before the slot is touched, so a rejected character leaves an earlier
  // glyph of that code in place.
  std::array<std::uint8_t, kCharacterDescriptorSize> head;
  if (ReadBytesOrFail(file, head.data(), head.size()) == IoStatus::FileAbort) return Character::FileEnded;
  if (!CharacterDescriptorValid(head.data(), length)) return Character::Rejected;
  auto& slot = store.slots[static_cast<std::size_t>(code)];
  // The old glyph is dropped before the new one is allocated. When memory runs out the slot
  // therefore stays empty.
  slot.reset();
  auto record = store.Allocate(size);
  if (!record) return Character::OutOfMemory;
  std::copy(head.begin(), head.end(), record->begin());
  if (ReadBytesOrFail(file, record->data() + head.size(), size - head.size()) == IoStatus::FileAbort)
    return Character::FileEnded;
  // Filled only after the whole record is read, so a slot never holds half a glyph.
  slot = std::move(*record);
  return Character::Stored;
}

}  // namespace

// Leaves the file behind the bytes it read, so a caller that goes on to read the font must rewind
// first.
bool HasLaserJetHeader(InFile& file) {
  std::int32_t length = 0;
  return FindFontHeader(file, length) == Header::Found;
}

bool IsLaserJetFile(const std::string& name) {
  auto file = InFile::Open(name);
  return file && HasLaserJetHeader(*file);
}

ReadReport ReadLaserJet(FontStore& store, const CodeSet& allowed, InFile& file) {
  ReadReport report;
  report.format = FontFormat::LaserJet;
  // Stays true until header and descriptor are accepted. Bad characters or a lack of memory after
  // that do not set it again.
  store.readFailed = true;
  std::int32_t length = 0;
  if (FindFontHeader(file, length) != Header::Found) {
    report.outcome = ReadOutcome::NotLaserJet;
    return report;
  }
  if (!ReadDescriptorBlock(file, length, store.file)) {
    report.outcome = ReadOutcome::BadDescriptor;
    return report;
  }
  store.readFailed = report.failed = false;
  while (FindCharacterCode(file)) {
    std::int32_t code = -1;
    const Character c = ReadCharacter(store, allowed, file, code);
    if (c == Character::FileEnded) break;
    if (c == Character::OutOfMemory) {
      report.outcome = ReadOutcome::OutOfMemory;
      return report;
    }
    if (c == Character::Stored) report.events.push_back({CharacterEvent::Kind::Stored, code});
    if (c == Character::Rejected) report.events.push_back({CharacterEvent::Kind::BadCharacter, code});
  }
  return report;
}

void ReadLaserJetFont(Converter& cv, const std::string& name) {
  // Set before the open, so a missing file counts as a failed read too.
  cv.store.readFailed = true;
  auto file = InFile::Open(name);
  if (!file) {
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  ReadLaserJetFontFrom(cv, name, *file);
}

void ReadLaserJetFontFrom(Converter& cv, const std::string& name, InFile& file) {
  PrintReadReport(cv, name, texts::kLaserJet, ReadLaserJet(cv.store, cv.switches.allowedCodes, file));
}

void WriteLaserJetFont(Converter& cv, const std::string& name) {
  // Asked before Create, so a refusal returns with no output file opened.
  if (!ConfirmOverwrite(cv, name)) return;
  auto file = OutFile::Create(name);
  if (!file) {
    FileMessage(cv, name, texts::kCannotWrite);
    return;
  }
  WriteLaserJetFontTo(cv, name, *file);
}

namespace {

// Escape(")s", 47, 'W') gives ESC )s47W.
std::string Escape(std::string_view start, std::size_t number, char end) {
  return "\x1b" + std::string(start) + std::to_string(number) + end;
}

// The length goes out as one byte and a fixed zero, so the string may hold at most 255 bytes. An
// empty string writes no marker and reads back as empty.
void AppendExtension(std::string& out, std::string_view key, const ByteString& s) {
  if (s.empty()) return;
  out += key;
  out += static_cast<char>(s.size());
  out += '\0';
  out.append(s.begin(), s.end());
}

}  // namespace

WriteReport WriteLaserJet(const FontStore& store, const CodeSet& allowed, OutFile& file) {
  WriteReport report;
  report.format = FontFormat::LaserJet;
  const OutputDescriptor& out = store.output;
  std::string block(out.descriptor.bytes.begin(), out.descriptor.bytes.end());
  AppendExtension(block, "BEFORE", out.before);
  AppendExtension(block, "BEHIND", out.behind);
  // The block is built in full first because its size stands in front of it: with a 2-byte BEFORE
  // and a 3-byte BEHIND it is 26 + 10 + 11 = 47.
  bool ok = WriteBytesOrFail(file, Escape(")s", block.size(), 'W') + block) == IoStatus::Ok;
  for (int code = 0; ok && code < 256; ++code) {
    const auto& slot = store.slots[static_cast<std::size_t>(code)];
    if (!slot || !Allows(allowed, code)) continue;
    const std::string head = Escape("*c", static_cast<std::size_t>(code), 'E') + Escape("(s", slot->size(), 'W');
    ok = WriteBytesOrFail(file, head) == IoStatus::Ok &&
         WriteBytesOrFail(file, slot->data(), slot->size()) == IoStatus::Ok;
    // A code is listed only once both its head and its record are written.
    if (ok) report.codes.push_back(code);
  }
  // A failed Close also makes the report Unfinished.
  if (ok) ok = file.Close() == IoStatus::Ok;
  if (!ok) report.outcome = WriteOutcome::Unfinished;
  return report;
}

void WriteLaserJetFontTo(Converter& cv, const std::string& name, OutFile& file) {
  PrintWriteReport(cv, name, texts::kLaserJet, WriteLaserJet(cv.store, cv.switches.allowedCodes, file));
}

}  // namespace q19::fontconv
