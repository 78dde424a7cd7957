// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/report.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "chipio/chip_types.h"
#include "q19prog/json_writer.h"

namespace q19::q19prog {
namespace {

using chipio::WriteEnd;

// Turns a finished JobResult into text for people and for scripts, and changes nothing in the job.
// ReportLines gets raw lines from ResultLines, which passes one shared vector to the builder for
// the command, then cleans each line with Printable. JsonReport walks the same result into one
// JsonWriter, while AnswerText, WriteFailure and ResultName pick out a single line or phrase. Many
// fields are optional, so callers test them before a helper dereferences them. Format cuts its
// text at 255 characters, which is why file names and range lists are joined as strings outside
// it.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Four digits are a minimum, not a limit: 0x1F prints as 0x001F and 0x12345 keeps its five digits.
// The cast gives %llX the type it expects, whatever int64_t is on the platform.
std::string Address(std::int64_t address) { return Format("0x%04llX", static_cast<long long>(address)); }

// A job without a chip has a null kind; the empty string keeps callers from dereferencing it.
std::string KindName(const JobResult& r) {
  return r.kind != nullptr ? std::string(r.kind->name) : std::string();
}

std::string Span(const chipio::ChipRange& range) {
  // With no bytes, start + length - 1 would lie before the start, so this case gets its own form.
  if (range.RangeLength <= 0) return Address(range.ChipStart) + " (no bytes)";
  // The end address is inclusive: start 0x0400 and length 23 give 0x0400-0x0416.
  return Address(range.ChipStart) + "-" + Address(range.ChipStart + range.RangeLength - 1) + " (" +
         std::to_string(range.RangeLength) + " bytes)";
}

// "0x0000-0x00FF, 0x0400-0x0416 (279 bytes)": the ranges a write or a verify worked on.
std::string Spans(const std::vector<chipio::ChipRange>& ranges, const chipio::ChipRange& whole) {
  // An empty list means the work was not split, so the whole range stands in for it. Span then
  // handles a length of zero, which the loop below does not.
  if (ranges.size() <= 1) return Span(ranges.empty() ? whole : ranges.front());
  constexpr std::size_t kListed = 8;
  std::string text;
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Adds up the ranges past the eighth too, so the total at the end covers those the text leaves
    // out.
    bytes += ranges[i].RangeLength;
    if (i < kListed) {
      text += (i > 0 ? ", " : "") + Address(ranges[i].ChipStart) + "-" +
              Address(ranges[i].ChipStart + ranges[i].RangeLength - 1);
    }
  }
  // Gives the count of all ranges, not of those left out: ten ranges list eight and then ", ...
  // (10 ranges)".
  if (ranges.size() > kListed) text += Format(", ... (%zu ranges)", ranges.size());
  return text + " (" + std::to_string(bytes) + " bytes)";
}

std::string NotErasedText(const NotErased& n) {
  // The string from Address is a temporary, but it lives until the whole expression ends, so its
  // c_str() is still valid while Format copies it.
  return Format("not erased: %u bytes need a 0 bit set to 1, first at %s: chip %02X, file %02X", n.count,
                Address(n.first).c_str(), n.chipByte, n.fileByte);
}

// Why a write stopped before its end; "" when it did not.
std::string WriteStopText(const chipio::WriteResult& w) {
  switch (w.end) {
    case WriteEnd::BitsBlocked:
      return Format(
          "write stopped at %s: the chip holds %02X where the file has %02X, a 0 bit only erasing sets",
          Address(w.address).c_str(), w.chipByte, w.value);
    case WriteEnd::NotVerified:
      return Format("write stopped at %s: the byte does not program (chip %02X, file %02X)",
                    Address(w.address).c_str(), w.chipByte, w.value);
    // Neither end has a byte to blame. The empty text lets WriteFailure go on to the verify
    // result.
    case WriteEnd::Done:
    case WriteEnd::Stopped: break;
  }
  return {};
}

std::string VerifyFailedText(const JobResult& r) {
  // The whole range counts only when there are no separate ranges. Otherwise the sum starts at 0
  // and the loop adds the pieces, so gaps between them are not counted as verified bytes.
  std::int64_t bytes = r.ranges.empty() ? r.range.RangeLength : 0;
  for (const chipio::ChipRange& range : r.ranges) bytes += range.RangeLength;
  return Format("verify failed: %u of %lld bytes differ", r.pass->different, static_cast<long long>(bytes));
}

// The number is a selector that VppAt resolves, not a voltage; the text comes from the label it
// finds.
std::string Vpp(std::uint8_t vpp) { return std::string(chipio::VppAt(vpp).label) + " V"; }

void PulseLines(const chipio::PulseStats& pulses, std::vector<std::string>& lines) {
  std::string at;
  for (std::int32_t address : pulses.mostAt) at += (at.empty() ? "" : ", ") + Address(address);
  // A full list may have been cut at MostAtKept, so it ends in dots, even when exactly that many
  // addresses share the maximum.
  if (pulses.mostAt.size() == chipio::PulseStats::MostAtKept) at += ", ...";
  // The addresses are left out when no byte was pulsed, as there is then no place where the
  // maximum occurred.
  lines.push_back(Format("pulses: %llu in all, %.2f per byte on average, at most %u",
                         static_cast<unsigned long long>(pulses.total), pulses.Average(), pulses.most) +
                  (pulses.bytes > 0 ? " (at " + at + ")" : std::string()));
  if (pulses.overprogram > 0) {
    lines.push_back(Format("overprogram pulses: %llu, one after each byte's 1 ms pulses, %llu ms in all",
                           static_cast<unsigned long long>(pulses.overprogram),
                           static_cast<unsigned long long>(pulses.overprogramMs)));
  }
}

// Needs r.pass to be set; VerifyLines and BlankLines return early without it.
void DifferenceLines(const JobResult& r, const Options& options, std::vector<std::string>& lines) {
  const chipio::PassResult& pass = *r.pass;
  const bool blank = r.command == Subcommand::Blank;
  // Two limits apply: how many differences the pass kept and how many the options ask for. The
  // smaller one keeps the loop inside pass.first.
  const std::size_t listed = std::min<std::size_t>(pass.first.size(), options.list);
  for (std::size_t i = 0; i < listed; ++i) {
    const chipio::Difference& d = pass.first[i];
    lines.push_back(
        blank ? Format("  %s: %02X", Address(d.address).c_str(), d.chipByte)
              : Format("  %s: chip %02X, file %02X", Address(d.address).c_str(), d.chipByte, d.wanted));
  }
  // pass.different counts every difference, listed or not: 40 different with 16 listed gives "...
  // and 24 more". With a list limit of 0 this line stands for all of them.
  if (pass.different > listed)
    lines.push_back(Format("  ... and %u more", static_cast<unsigned>(pass.different - listed)));
  // A blank check wants FF, so no bit should be 0 and this count would say nothing there.
  if (!blank) {
    lines.push_back(
        Format("bits still 1 that should be 0 (not programmed, a weak cell): %u", pass.bitsNotProgrammed));
  }
  lines.push_back(Format("bits 0 that should be 1 (not erased): %u", pass.bitsNotErased));
}

void VerifyLines(const JobResult& r, const Options& options, std::vector<std::string>& lines) {
  // WriteLines calls this after any write, also one that ended before a verify; without a pass
  // there is nothing to add.
  if (!r.pass) return;
  // A good pass needs r.sums, and a failed one needs r.fileSums as well, since the two checksums
  // are then shown side by side.
  if (r.pass->Ok()) {
    lines.push_back("verified: " + std::to_string(r.pass->same) + " bytes as the file" +
                    (r.ranges.size() > 1 ? " at " + Spans(r.ranges, r.range) : std::string()) + "; " +
                    ChecksumText(*r.sums));
    return;
  }
  lines.push_back(VerifyFailedText(r));
  DifferenceLines(r, options, lines);
  lines.push_back("chip: " + ChecksumText(*r.sums) + "; file: " + ChecksumText(*r.fileSums));
}

void WriteLines(const JobResult& r, const Options& options, std::vector<std::string>& lines) {
  // The finding alone does not tell whether the job went on. If r.write is also set, the bytes
  // were programmed in spite of it; if not, the report ends here with nothing programmed.
  if (r.notErased) {
    const NotErased& n = *r.notErased;
    lines.push_back(NotErasedText(n) + (r.write ? "; programmed anyway (--force)" : ""));
    if (!r.write) {
      lines.push_back("nothing programmed (--force programs anyway)");
      return;
    }
  }
  if (!r.write) return;
  const chipio::WriteResult& w = *r.write;
  switch (w.end) {
    case WriteEnd::Done:
      lines.push_back("wrote the " + KindName(r) + " at " + Spans(r.ranges, r.range) + ", Vpp " + Vpp(r.vpp) +
                      (r.vcc6 ? ", Vcc 6 V" : ""));
      // Under --force a write can reach Done with bad bytes behind it. In that case w.address,
      // w.chipByte and w.value describe the first byte passed over, not a place where the write
      // stopped.
      if (r.passedOver > 0) {
        lines.push_back(Format("%u bytes would not program, first at %s: chip %02X, file %02X; "
                               "--force went on past them",
                               r.passedOver, Address(w.address).c_str(), w.chipByte, w.value));
      }
      break;
    case WriteEnd::BitsBlocked:
    case WriteEnd::NotVerified: lines.push_back(WriteStopText(w)); break;
    case WriteEnd::Stopped: break;
  }
  // Runs for every end, so a write that stopped halfway still reports the pulses it gave before
  // any verify lines.
  PulseLines(w.pulses, lines);
  VerifyLines(r, options, lines);
}

void BlankLines(const JobResult& r, const Options& options, std::vector<std::string>& lines) {
  // No pass means the chip was not compared, so neither "blank" nor "not blank" may be claimed.
  if (!r.pass) return;
  if (r.pass->Ok()) {
    lines.push_back("blank: all " + std::to_string(r.pass->same) + " bytes of the " + KindName(r) +
                    " read FF");
    return;
  }
  lines.push_back(Format("not blank: %u of %d bytes of the %s are not FF", r.pass->different,
                         r.range.RangeLength, KindName(r).c_str()));
  DifferenceLines(r, options, lines);
}

// "-" names a standard stream, and the caller says which one, as the same sign serves for input
// and output.
std::string Named(const std::string& path, std::string_view standard) {
  return path == "-" ? std::string(standard) : path;
}

// "0x0000-0x1FFF, 0x4000-0x40FF: 8448 bytes", four digits while every address fits in them.
std::string RangesTaken(const LoadReport& load) {
  constexpr std::size_t kListed = 8;
  // Testing the last address is enough, since it is the highest of its range. One range that
  // passes 0xFFFF widens them all, so 0x0000 becomes 0x00000000 and the columns stay alike.
  const bool wide =
      std::any_of(load.taken.begin(), load.taken.end(), [](const auto& r) { return r.last > 0xFFFF; });
  const char* format = wide ? "0x%08X" : "0x%04X";
  std::string text;
  // min stops the loop at the end of a short list and at eight entries of a long one. The byte
  // total below comes from the loader, so the cut does not affect it.
  for (std::size_t i = 0; i < std::min(load.taken.size(), kListed); ++i) {
    if (i > 0) text += ", ";
    text += Format(format, load.taken[i].first) + "-" + Format(format, load.taken[i].last);
  }
  if (load.taken.size() > kListed) text += Format(", ... (%zu ranges)", load.taken.size());
  return text + Format(": %llu bytes", static_cast<unsigned long long>(load.takenBytes));
}

// Needs r.load to be set, which ResultLines checks before the call.
void LoadLines(const JobResult& r, const Options& options, std::vector<std::string>& lines) {
  const LoadReport& load = *r.load;
  const std::string file = Named(options.file, "standard input");
  lines.push_back("loaded " + file + " (" + std::string(FormatName(r.format)) + "): " + RangesTaken(load));
  if (load.leftOut > 0) {
    lines.push_back(Format("left out: %llu bytes of ", static_cast<unsigned long long>(load.leftOut)) + file +
                    " lie outside the range taken (see --file-start and --length)");
  }
  if (load.start && load.start->value != 0) {  // 0 is what tools write for none
    const std::uint32_t v = load.start->value;
    // A segmented start packs CS in the upper 16 bits and IP in the lower: 0xF0001234 prints as
    // F000:1234, with the linear address after it.
    lines.push_back(load.start->kind == datafile::StartAddress::Segmented
                        ? Format("start address %04X:%04X (0x%08X)", v >> 16, v & 0xFFFF,
                                 datafile::LinearAddress(*load.start))
                        : Format("start address 0x%08X", v));
  }
}

// "inserted sum16 0x03FC at 0x1FFE (le)".
std::string InsertedText(const JobResult& r, const Options& options) {
  // Both options.insertSum and r.insertedSum must hold a value here; ResultLines tests the two
  // together.
  const datafile::SumField& field = *options.insertSum;
  const std::uint32_t bytes = datafile::SumBytes(field.kind);
  // The star takes the width from the argument, two digits a byte, so a two-byte 0x3FC prints as
  // 0x03FC. The byte order is named only when there is more than one byte to order.
  return "inserted " + std::string(datafile::SumKindName(field.kind)) + " " +
         Format("0x%0*X", static_cast<int>(2 * bytes), static_cast<unsigned>(*r.insertedSum)) + " at " +
         Address(field.address) + (bytes > 1 ? (field.bigEndian ? " (be)" : " (le)") : "");
}

}  // namespace

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signal);
  }
}

std::string ChecksumText(const datafile::Checksums& sums) {
  return Format("sum 0x%04X, CRC-32 0x%08X", static_cast<unsigned>(sums.sum16),
                static_cast<unsigned>(sums.crc32));
}

std::string WriteFailure(const JobResult& r) {
  // The order sets which cause is told: a signal first, then the job's own error, then what was
  // found on the chip. Later fields can also be set, so moving a test changes the message.
  if (r.signal != 0) return "interrupted";
  if (!r.error.empty()) return r.error;
  // Bits that were not erased count as the failure only if no write followed. After a forced
  // write, the write and its verify decide.
  if (r.notErased && !r.write) return NotErasedText(*r.notErased);
  if (r.write && r.write->end != WriteEnd::Done) {
    // A write that ended as Stopped has no text of its own, so control falls through to the verify
    // check.
    if (std::string stop = WriteStopText(*r.write); !stop.empty()) return stop;
  }
  if (r.pass && !r.pass->Ok()) {
    std::string text = VerifyFailedText(r);
    // The differences kept can be none although some were counted; the address is then left out.
    if (!r.pass->first.empty()) {
      const chipio::Difference& d = r.pass->first.front();
      text += Format(", first at %s: chip %02X, file %02X", Address(d.address).c_str(), d.chipByte, d.wanted);
    }
    return text;
  }
  return {};
}

std::string_view ResultName(const JobResult& r) {
  // Tests run from the broadest cause to the narrowest, and the first match wins. An interrupted
  // job is "interrupted" whatever its status says.
  if (r.signal != 0) return "interrupted";
  switch (r.status) {
    case kUsage: return "usage error";
    case kFileError: return "file error";
    case kCardError: return "card error";
    // Any other status goes on to the details below, which tell the outcomes apart.
    default: break;
  }
  if (r.notErased && !r.write) return "not erased";
  if (r.write && r.write->end == WriteEnd::BitsBlocked) return "bits blocked";
  if (r.write && r.write->end == WriteEnd::NotVerified) return "not programmed";
  if (r.pass && !r.pass->Ok()) return r.command == Subcommand::Blank ? "not blank" : "verify failed";
  // Warnings give the name only when nothing above matched, so they cannot hide a failed write or
  // verify.
  if (r.cardWarned) return "card warnings";
  return "done";
}

std::string Printable(std::string line) {
  for (char& c : line) {
    // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20. The cast
    // keeps them, so a UTF-8 file name comes through whole.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return line;
}

namespace {

std::vector<std::string> ResultLines(const JobResult& r, const Options& options) {
  std::vector<std::string> lines;
  // Notes go in before the signal and error branches return, so they appear however the job ended.
  for (const std::string& note : r.notes) lines.push_back("q19prog: " + note);
  if (r.signal != 0) {
    // A conversion, or a job that has no chip kind yet, says nothing about the card.
    const bool card = r.kind != nullptr && r.command != Subcommand::Convert;
    // Read and convert are the subcommands whose output would be missed, so the line says that
    // none was written.
    const bool output = r.command == Subcommand::Read || r.command == Subcommand::Convert;
    std::string got;
    if (r.command == Subcommand::Write && r.load) {
      // An address is given only if a byte was programmed and the write result exists, for example
      // "; programmed up to 0x0123 (292 bytes)". If either is absent the line says that nothing
      // was.
      got = r.lastProgrammed && r.write ? "; programmed up to " + Address(*r.lastProgrammed) + " (" +
                                              std::to_string(r.write->programmed) + " bytes)"
                                        : "; nothing programmed";
    }
    lines.push_back("q19prog: stopped by " + SignalName(r.signal) + (card ? "; the card is idle" : "") +
                    (output ? (card ? ", no output written" : "; no output written") : "") + got);
    return lines;
  }
  if (!r.error.empty()) {
    // An error ends the report: the lines below describe results and dereference fields such as
    // r.sums that a failed job may not have.
    lines.push_back("q19prog: " + r.error);
    return lines;
  }
  if (r.load) LoadLines(r, options, lines);
  // Both are tested because InsertedText dereferences both, the value from the result and its
  // place from the options.
  if (r.insertedSum && options.insertSum) lines.push_back(InsertedText(r, options));
  switch (r.command) {
    case Subcommand::Read:
      lines.push_back("read " + Span(r.range) + " of the " + KindName(r) + " into " +
                      (options.output == "-" ? std::string("standard output") : options.output) + " (" +
                      std::string(FormatName(r.format)) + "): " + ChecksumText(*r.sums));
      break;
    case Subcommand::Sum: break;  // the answer, on standard output (AnswerText)
    case Subcommand::Write: WriteLines(r, options, lines); break;
    case Subcommand::Verify: VerifyLines(r, options, lines); break;
    case Subcommand::Blank: BlankLines(r, options, lines); break;
    case Subcommand::Protect:
      lines.push_back("protect: the 8751's lock programmed at Vpp " + Vpp(r.vpp) +
                      " (it cannot be read back)");
      break;
    case Subcommand::Convert:
      // The end address is inclusive: start 0x100 and 0x20 bytes give 0x0000011F. The cast brings
      // the sum to the 32 bits that %08X reads.
      lines.push_back("converted " + Named(options.file, "standard input") + " (" +
                      std::string(FormatName(r.format)) + ") into " +
                      Named(options.output, "standard output") + " (" +
                      std::string(FormatName(r.outputFormat)) + ") at " + Format("0x%08X", r.outputStart) +
                      "-" + Format("0x%08X", static_cast<std::uint32_t>(r.outputStart + r.outputBytes - 1)));
      break;
    case Subcommand::Kinds:
    case Subcommand::Batch:  // a production run reports chip by chip (batch_log.h)
    case Subcommand::None: break;
  }
  return lines;
}

}  // namespace

std::string AnswerText(const JobResult& r, const Options& options) {
  if (r.command != Subcommand::Sum || r.status != kDone || !r.sums || options.json) return {};
  // With both flags the 16-bit sum comes first, then a space and the CRC, whatever order they were
  // asked in. These are bare numbers, so no Printable is needed.
  if (options.crc32Only || options.sum16Only) {
    std::string text = options.sum16Only ? Format("0x%04X", static_cast<unsigned>(r.sums->sum16)) : "";
    if (options.crc32Only) text += (text.empty() ? "" : " ") + Format("0x%08X", static_cast<unsigned>(r.sums->crc32));
    return text + "\n";
  }
  std::string where;
  // The place summed is one of three: the chip when no file is named, the chip ranges a file was
  // laid on, or the file's own addresses.
  if (options.file.empty()) {
    where = "the " + KindName(r) + " " + Span(r.range);
  } else if (!r.ranges.empty()) {
    where = Named(options.file, "standard input") + " " + Spans(r.ranges, r.range);
  } else {  // the file's own addresses
    constexpr std::size_t kListed = 8;
    // r.load is dereferenced without a test, so a sum over a file with no chip ranges must come
    // with its load report.
    const bool wide = std::any_of(r.load->taken.begin(), r.load->taken.end(), [](const auto& t) { return t.last > 0xFFFF; });
    where = Named(options.file, "standard input") + " ";
    for (std::size_t i = 0; i < std::min(r.load->taken.size(), kListed); ++i) {
      where += (i > 0 ? ", " : "") + Format(wide ? "0x%08X" : "0x%04X", r.load->taken[i].first) + "-" +
               Format(wide ? "0x%08X" : "0x%04X", r.load->taken[i].last);
    }
    if (r.load->taken.size() > kListed) where += Format(", ... (%zu ranges)", r.load->taken.size());
    where += Format(" (%llu bytes)", static_cast<unsigned long long>(r.load->takenBytes));
  }
  // Printable runs before the line end is added; the other way round it would turn the line end
  // into '?'.
  return Printable("sum of " + where + ": " + ChecksumText(*r.sums)) + "\n";
}

std::vector<std::string> ReportLines(const JobResult& r, const Options& options) {
  std::vector<std::string> lines = ResultLines(r, options);
  // One pass over the finished lines covers file names, notes and errors from all the builders, so
  // a new builder needs no cleaning of its own.
  for (std::string& line : lines) line = Printable(std::move(line));
  return lines;
}

namespace {

void JsonSums(JsonWriter& json, std::string_view key, const std::optional<datafile::Checksums>& sums) {
  // Absent checksums leave the key out altogether rather than writing null.
  if (!sums) return;
  json.Open(key)
      .Member("sum16", std::int64_t{sums->sum16})
      .Member("crc32", std::int64_t{sums->crc32})
      .Close();
}

// Gives start and length, not an end address, so an empty range needs no special form. Inside an
// array the callers pass an empty key.
void JsonSpan(JsonWriter& json, std::string_view key, std::int64_t start, std::int64_t length) {
  json.Open(key).Member("start", start).Member("length", length).Close();
}

double VppVolts(std::uint8_t vpp) {
  const std::string_view label = chipio::VppAt(vpp).label;
  // The label is a string_view, which need not end in a zero byte, so it is copied before strtod
  // reads it. strtod takes the leading number and gives 0 if there is none.
  return std::strtod(std::string(label).c_str(), nullptr);
}

// CS:IP of a HEX 03 record as the address it means, CS x 16 + IP.
std::int64_t LinearStart(const datafile::StartAddress& start) {
  if (start.kind != datafile::StartAddress::Segmented) return start.value;
  // The sum is not cut to 20 bits: FFFF:FFFF gives 0x10FFEF.
  return std::int64_t{start.value >> 16} * 16 + (start.value & 0xFFFF);
}

void JsonPass(JsonWriter& json, const chipio::PassResult& pass, const JobResult& r, const Options& options) {
  // A blank check uses the "verify" key too; a script tells the two apart by "subcommand".
  json.Open("verify")
      .Member("ok", pass.Ok())
      .Member("same", std::int64_t{pass.same})
      .Member("different", std::int64_t{pass.different})
      .Member("bits_not_programmed", std::int64_t{pass.bitsNotProgrammed})
      .Member("bits_not_erased", std::int64_t{pass.bitsNotErased});
  json.OpenArray("first");
  // The list is capped as in the text report, while "different" above keeps the full count.
  const std::size_t listed = std::min<std::size_t>(pass.first.size(), options.list);
  for (std::size_t i = 0; i < listed; ++i) {
    const chipio::Difference& d = pass.first[i];
    json.Open().Member("address", std::int64_t{d.address}).Member("chip", std::int64_t{d.chipByte});
    // A blank check has no file to compare with, so the member is left out.
    if (r.command != Subcommand::Blank) json.Member("file", std::int64_t{d.wanted});
    json.Close();
  }
  json.CloseArray().Close();
}

void JsonWrite(JsonWriter& json, const JobResult& r) {
  const chipio::WriteResult& w = *r.write;
  // Indexed by the number of the WriteEnd value, so the names must stand in the order of the enum.
  // The assert ties the count to NotVerified being the last value; it does not check the order.
  static constexpr std::string_view kEnds[] = {"done", "stopped", "bits blocked", "not programmed"};
  static_assert(std::size(kEnds) == static_cast<std::size_t>(WriteEnd::NotVerified) + 1, "a name for every end");
  json.Open("write")
      .Member("end", kEnds[static_cast<int>(w.end)])
      .Member("programmed", std::int64_t{w.programmed});
  if (r.lastProgrammed) {
    json.Member("last_programmed", std::int64_t{*r.lastProgrammed});
  } else {
    // Null rather than a missing key: a script finds "last_programmed" in every write object.
    json.Null("last_programmed");
  }
  json.Member("passed_over", std::int64_t{r.passedOver});
  // These three describe a byte that failed, so they appear when the write stopped at one or,
  // under --force, went past at least one.
  if (w.end == WriteEnd::BitsBlocked || w.end == WriteEnd::NotVerified || r.passedOver > 0) {
    json.Member("address", std::int64_t{w.address})
        .Member("chip", std::int64_t{w.chipByte})
        .Member("file", std::int64_t{w.value});
  }
  json.Close();
  // "write" is closed just above, so "pulses" stands beside it in the report, not inside it.
  json.Open("pulses")
      .Member("total", static_cast<std::int64_t>(w.pulses.total))
      .Member("bytes", std::int64_t{w.pulses.bytes})
      .Member("average", w.pulses.Average())
      .Member("most", std::int64_t{w.pulses.most})
      .Member("overprogram", static_cast<std::int64_t>(w.pulses.overprogram))
      .Member("overprogram_ms", static_cast<std::int64_t>(w.pulses.overprogramMs));
  json.OpenArray("most_at");
  for (std::int32_t address : w.pulses.mostAt) json.Value(std::int64_t{address});
  // Closes "most_at" and opens "histogram" in the same "pulses" object.
  json.CloseArray().OpenArray("histogram");
  for (std::uint32_t count : w.pulses.histogram) json.Value(std::int64_t{count});
  json.CloseArray().Close();
}

}  // namespace

std::string JsonReport(const JobResult& r, const Options& options) {
  JsonWriter json;
  json.Open()
      .Member("subcommand", SubcommandName(r.command))
      .Member("result", ResultName(r))
      .Member("status", std::int64_t{r.status});
  // From here on most keys depend on what the job reached; a part that is absent from the result
  // is left out.
  if (r.kind != nullptr) json.Member("kind", r.kind->name);
  if (!options.file.empty()) json.Member("file", options.file);
  if (!options.output.empty()) json.Member("output", options.output);
  if (r.load) {
    json.Open("load")
        .Member("format", FormatName(r.format))
        .Member("bytes", static_cast<std::int64_t>(r.load->takenBytes))
        .Member("left_out", static_cast<std::int64_t>(r.load->leftOut));
    json.OpenArray("ranges");
    for (const datafile::AddressRange& range : r.load->taken) {
      // Both ends belong to the range, hence the + 1. Widening first matters for a full range: 0
      // to 0xFFFFFFFF gives 4294967296, where 32 bits would wrap to 0.
      JsonSpan(json, {}, range.first, std::int64_t{range.last} - range.first + 1);
    }
    json.CloseArray();
    // A start address of 0 is written here, although the text report passes over it.
    if (r.load->start) json.Member("start_address", LinearStart(*r.load->start));
    json.Close();
  }
  if (r.command == Subcommand::Convert) {
    if (r.status == kDone) {  // only a conversion that wrote its output has one to describe
      json.Open("converted")
          .Member("format", FormatName(r.outputFormat))
          .Member("start", std::int64_t{r.outputStart})
          .Member("length", static_cast<std::int64_t>(r.outputBytes))
          .Close();
    }
  } else if (r.command != Subcommand::Kinds && r.status != kUsage && (r.kind != nullptr || r.ranges.size() > 0)) {
    // Written when the job had a chip kind or chip ranges to work on. The kinds list and usage
    // errors have no range worth reporting.
    JsonSpan(json, "range", r.range.ChipStart, r.range.RangeLength);
  }
  if (!r.ranges.empty()) {
    json.OpenArray("ranges");
    for (const chipio::ChipRange& range : r.ranges) JsonSpan(json, {}, range.ChipStart, range.RangeLength);
    json.CloseArray();
  }
  // A usage error stops before a voltage is chosen.
  if ((r.command == Subcommand::Write || r.command == Subcommand::Protect) && r.kind != nullptr && r.status != kUsage) {
    json.Member("vpp", VppVolts(r.vpp)).Member("vpp_above_datasheet", r.vppAboveDatasheet).Member("vcc6", r.vcc6);
  }
  if (!r.error.empty()) json.Member("error", r.error);
  // The array is written even when it is empty, so a script can walk it without a test.
  json.OpenArray("notes");
  for (const std::string& note : r.notes) json.Value(note);
  json.CloseArray();
  // Given after a forced write too; "write" tells whether programming went ahead.
  if (r.notErased) {
    json.Open("not_erased")
        .Member("count", std::int64_t{r.notErased->count})
        .Member("address", std::int64_t{r.notErased->first})
        .Member("chip", std::int64_t{r.notErased->chipByte})
        .Member("file", std::int64_t{r.notErased->fileByte})
        .Close();
  }
  if (r.write) JsonWrite(json, r);
  if (r.pass) JsonPass(json, *r.pass, r, options);
  JsonSums(json, "checksums", r.sums);
  JsonSums(json, "file_checksums", r.fileSums);
  if (r.insertedSum && options.insertSum) {
    json.Open("inserted_sum")
        .Member("address", std::int64_t{options.insertSum->address})
        .Member("kind", datafile::SumKindName(options.insertSum->kind))
        .Member("big_endian", options.insertSum->bigEndian)
        .Member("value", std::int64_t{*r.insertedSum})
        .Close();
  }
  if (r.signal != 0) json.Member("signal", std::int64_t{r.signal});
  // The last Close ends the outermost object, so every member has to be added before it.
  json.Member("elapsed", r.seconds).Close();
  return json.Text();
}

namespace {

std::string_view PulseName(chipio::PulseLine line) {
  // There is no default case, so compilers that check enum switches can point out a value without
  // a name. The return below serves a number outside the enum.
  switch (line) {
    case chipio::PulseLine::ChipEnableHigh: return "CE high";
    case chipio::PulseLine::ChipEnableLow: return "CE low";
    case chipio::PulseLine::ProgramLow: return "PGM low";
    case chipio::PulseLine::Cycle8755: return "VPP cycle";
  }
  return "";
}

std::string Algorithm(const chipio::ChipTypeEntry& type) {
  // Tested first, because for this pulse the overprogram flag plays no part in the text.
  if (type.pulse == chipio::PulseLine::Cycle8755) return "one 50 ms cycle";
  return type.overprogram ? "1 ms pulses (up to 25), then 3 x n ms" : "1 ms pulses (up to 25)";
}

}  // namespace

std::string KindsTable() {
  // The gaps match the field widths in the row format, each plus one space: KIND fills 8 columns,
  // SIZE 7, VPP 5 and PULSE 10. Change both together.
  std::string text = "KIND     SIZE    VPP   PULSE      ALGORITHM\n";
  for (const chipio::ChipKind& kind : chipio::ChipKindTable) {
    const chipio::ChipTypeEntry& type = chipio::ChipTypeAt(kind.type);
    // Names and labels are string_views, so each is copied to a string that ends in a zero byte
    // for %s. The copies live until Format returns. Sizes are divided by 1024, so 8192 shows as
    // 8K.
    text += Format("%-8s %-7s %-5s %-10s %s\n", std::string(kind.name).c_str(),
                   (std::to_string(type.size / 1024) + "K").c_str(),
                   std::string(chipio::VppAt(kind.vpp).label).c_str(),
                   std::string(PulseName(type.pulse)).c_str(), Algorithm(type).c_str());
  }
  return text;
}

std::string KindsJson() {
  JsonWriter json;
  json.Open().Member("subcommand", "kinds").OpenArray("kinds");
  // Walks the same table as KindsTable, but gives the size in bytes and the voltage as a number,
  // so scripts need not parse "8K".
  for (const chipio::ChipKind& kind : chipio::ChipKindTable) {
    const chipio::ChipTypeEntry& type = chipio::ChipTypeAt(kind.type);
    json.Open()
        .Member("kind", kind.name)
        .Member("size", std::int64_t{type.size})
        .Member("vpp", VppVolts(kind.vpp))
        .Member("pulse", PulseName(type.pulse))
        .Member("algorithm", Algorithm(type))
        .Close();
  }
  json.CloseArray().Close();
  return json.Text();
}

}  // namespace q19::q19prog
