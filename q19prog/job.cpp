// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/job.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>

#include "chipio/chip_types.h"
#include "chipio/program_chip.h"
#include "datafile/file_format_convert.h"
#include "q19prog/data_files.h"
#include "q19prog/input_pieces.h"
#include "q19prog/output_file.h"
#include "q19prog/stamp_options.h"

namespace q19::q19prog {
namespace {

using chipio::CardIdleGuard;
using chipio::CardPorts;
using chipio::ChipRange;
using datafile::ChecksumsOf;
using datafile::DataBuffer;

constexpr std::int32_t kReadPiece = 256;  // bytes read between two looks at the signal flag
constexpr std::int32_t kLockAddress = 0x1000;
constexpr std::uint8_t kLockValue = 0x00;

std::span<const std::uint8_t> RangeBytes(const DataBuffer& buffer, const ChipRange& range) {
  return buffer.Bytes().subspan(static_cast<std::size_t>(range.BufferStart),
                                static_cast<std::size_t>(std::max(range.RangeLength, 0)));
}

// The checksums of the ranges' bytes taken one after the other.
datafile::Checksums SumsOf(const DataBuffer& buffer, const std::vector<ChipRange>& ranges) {
  datafile::Checksums sums;
  for (const ChipRange& range : ranges) {
    const auto bytes = RangeBytes(buffer, range);
    sums.sum16 = static_cast<std::uint16_t>(sums.sum16 + datafile::Sum16(bytes));
    sums.crc32 = datafile::Crc32(bytes, sums.crc32);
  }
  return sums;
}

std::int32_t BytesOf(const std::vector<ChipRange>& ranges) {
  std::int32_t total = 0;
  for (const ChipRange& range : ranges) total += std::max(range.RangeLength, 0);
  return total;
}

// A later range's pass added to the passes before it.
void AddPass(chipio::PassResult& all, const chipio::PassResult& part, std::size_t listLimit) {
  all.complete = all.complete && part.complete;
  all.same += part.same;
  all.different += part.different;
  all.bitsNotProgrammed += part.bitsNotProgrammed;
  all.bitsNotErased += part.bitsNotErased;
  for (const chipio::Difference& d : part.first) {
    if (all.first.size() < listLimit) all.first.push_back(d);
  }
}

// What a chip without its supply reads: every byte 00. Fewer bytes than this say nothing.
constexpr std::int32_t kDeadSupplyBytes = 16;

bool AllZero(const DataBuffer& buffer, const std::vector<ChipRange>& ranges) {
  if (BytesOf(ranges) < kDeadSupplyBytes) return false;
  for (const ChipRange& range : ranges) {
    for (std::uint8_t byte : RangeBytes(buffer, range)) {
      if (byte != 0) return false;
    }
  }
  return true;
}

constexpr std::string_view kDeadSupplyNote =
    "every byte read 00, as a chip without its supply reads: unless it was programmed so, check the card "
    "with cardchk";

// The progress of range after range as one phase.
class RangesWatch final : public chipio::CardObserver {
 public:
  RangesWatch(JobWatch& watch, std::int32_t total) : watch_(watch), total_(total) {}
  void SupplyChanged(int volts) override { watch_.SupplyChanged(volts); }
  void Progress(std::int32_t done, std::int32_t /*total*/) override { watch_.Progress(before_ + done, total_); }
  bool StopRequested() override { return watch_.StopRequested(); }
  void Differs(std::int32_t address, std::uint8_t wanted, std::uint8_t chipByte) override {
    watch_.Differs(address, wanted, chipByte);
  }
  bool RetryByte(std::int32_t address, std::uint8_t value, std::uint8_t chipByte) override {
    return watch_.RetryByte(address, value, chipByte);
  }
  void Done(std::int32_t bytes) { before_ += bytes; }

 private:
  JobWatch& watch_;
  std::int32_t total_;
  std::int32_t before_ = 0;
};

// The state of one job on its way: the options, the card, the result taking shape.
class Job {
 public:
  Job(const Options& options, CardPorts* card, JobWatch& watch, const JobIo& io)
      : options_(options), card_(card), watch_(watch), io_(io) {
    result_.command = options.command;
    result_.kind = options.kind;
    if (options.kind != nullptr) {
      result_.vpp = options.vpp.value_or(options.kind->vpp);
      result_.vcc6 = options.vcc6;
      size_ = chipio::ChipTypeAt(options.kind->type).size;
    }
  }
  JobResult Run();
  // A production run: the file read once, then the chip part of a write for each chip.
  WriteData LoadForWrite();
  JobResult WriteInto(const WriteData& data, std::optional<std::uint64_t> serial);

 private:
  bool Stopped() {
    watch_.ServeSuspension();
    if (watch_.Signal() != 0) {
      result_.signal = watch_.Signal();
      result_.status = 128 + result_.signal;
      return true;
    }
    std::string outputError = watch_.OutputError();
    if (outputError.empty()) return false;
    Fail(kFileError, std::move(outputError));
    return true;
  }
  double Elapsed(std::chrono::steady_clock::time_point start, double stoppedBefore) const;
  void Fail(int status, std::string error) {
    result_.status = status;
    result_.error = std::move(error);
  }
  bool PrepareCard();
  bool LoadFile(std::int32_t chipStart, std::int32_t room);
  ChipRange ChipRangeAsked() const;
  bool ReadChip(const std::vector<ChipRange>& ranges, DataBuffer& into, std::string_view phase = "reading");
  void NoteDeadSupply(const DataBuffer& chip, const std::vector<ChipRange>& ranges);
  chipio::WriteResult ProgramRanges();
  bool ReadAsked();
  void Read();
  void SumOfFile();
  void Write();
  void WriteChip();
  void CheckErased();
  void Verify();
  void Blank();
  void Protect();
  void Convert();
  bool ConvertedWell(const datafile::ConvertResult& converted);
  void VerifyAfter(const DataBuffer& file);
  bool StampsInRange();
  void Stamp(DataBuffer& data, std::optional<std::uint64_t> serial);

  const Options& options_;
  CardPorts* card_;
  JobWatch& watch_;
  JobIo io_;
  JobResult result_;
  std::int32_t size_ = 0;
  std::unique_ptr<DataBuffer> data_;  // the file's data at chip addresses
  const DataBuffer* file_ = nullptr;  // what a write programs: data_, or a run's data read once
};

// Elapsed seconds since `start`, less the time the process was stopped meanwhile.
double Job::Elapsed(std::chrono::steady_clock::time_point start, double stoppedBefore) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return elapsed - (watch_.StoppedSeconds() - stoppedBefore);
}

JobResult Job::Run() {
  const auto start = std::chrono::steady_clock::now();
  const double stoppedBefore = watch_.StoppedSeconds();
  switch (options_.command) {
    case Subcommand::Read: Read(); break;
    case Subcommand::Write: Write(); break;
    case Subcommand::Verify: Verify(); break;
    case Subcommand::Blank: Blank(); break;
    case Subcommand::Protect: Protect(); break;
    case Subcommand::Sum:
      if (options_.file.empty()) {
        ReadAsked();
      } else {
        SumOfFile();
      }
      break;
    case Subcommand::Convert: Convert(); break;
    case Subcommand::Kinds:
    case Subcommand::Batch:  // chip after chip: LoadWriteData, then WriteLoaded
    case Subcommand::None: break;
  }
  result_.seconds = Elapsed(start, stoppedBefore);
  return std::move(result_);
}

// The card answers and knows the chip and the voltage.
bool Job::PrepareCard() {
  if (card_ == nullptr) {
    Fail(kCardError, "no card");
    return false;
  }
  card_->SelectChipType(options_.kind->type);
  card_->SelectVpp(result_.vpp);
  if (!card_->DetectCard()) {
    Fail(kCardError, "no card answers on ports 0x340-0x343");
    return false;
  }
  if (options_.vpp && *options_.vpp != options_.kind->vpp) {
    result_.vppAboveDatasheet = *options_.vpp > options_.kind->vpp;
    result_.notes.push_back("programming at " + std::string(chipio::VppAt(*options_.vpp).label) + " V, " +
                            (result_.vppAboveDatasheet ? "above" : "not") + " the " +
                            std::string(chipio::VppAt(options_.kind->vpp).label) + " V the " +
                            std::string(options_.kind->name) + "'s datasheet asks" +
                            (result_.vppAboveDatasheet ? " (--high-vpp)" : ""));
  }
  return true;
}

ChipRange Job::ChipRangeAsked() const {
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  const auto length = options_.length ? static_cast<std::int32_t>(*options_.length) : size_ - start;
  return {start, start, length};
}

bool Job::LoadFile(std::int32_t chipStart, std::int32_t room) {
  LoadRequest request;
  request.path = options_.file;
  request.format = options_.format;
  request.window = {options_.fileStart, options_.split, options_.swap};
  request.chipStart = chipStart;
  request.room = room;
  request.length = options_.length;
  request.stdinFd = io_.stdinFd;
  request.stopped = [this] { return watch_.StopRequested(); };
  request.fill = options_.fill.value_or(0xFF);
  request.filled = options_.fill.has_value();
  request.allowOverlap = options_.allowOverlap;
  request.takePart = options_.truncate || options_.chipStart || options_.fileStart;
  LoadedData loaded = LoadData(request);
  if (Stopped()) return false;
  if (loaded.status != LoadStatus::Loaded) {
    Fail(loaded.status == LoadStatus::BadRequest ? kUsage : kFileError, loaded.error);
    return false;
  }
  result_.format = loaded.format;
  result_.load = loaded.report;
  result_.range = {chipStart, chipStart, loaded.length};
  result_.ranges = std::move(loaded.ranges);
  // A serial number or a sum may lie in a gap, and the sum counts the gaps as the fill: the
  // whole range is then programmed, as with --fill.
  if (options_.serial || options_.insertSum) result_.ranges = {result_.range};
  data_ = std::move(loaded.buffer);
  file_ = data_.get();
  return true;
}

// Pre: powered. In pieces, so that a signal idles the card within a few milliseconds.
bool Job::ReadChip(const std::vector<ChipRange>& ranges, DataBuffer& into, std::string_view phase) {
  const std::int32_t total = BytesOf(ranges);
  watch_.BeginPhase(phase, total);
  const std::span<std::uint8_t> bytes = into.Bytes();
  std::int32_t before = 0;
  for (const ChipRange& range : ranges) {
    for (std::int32_t done = 0; done < range.RangeLength; done += kReadPiece) {
      if (Stopped()) return false;
      const std::int32_t piece = std::min(kReadPiece, range.RangeLength - done);
      card_->ReadChipBytes(range.ChipStart + done,
                           bytes.subspan(static_cast<std::size_t>(range.BufferStart + done),
                                         static_cast<std::size_t>(piece)));
      watch_.Progress(before + done + piece, total);
    }
    before += std::max(range.RangeLength, 0);
  }
  watch_.EndPhase();
  return !Stopped();
}

void Job::NoteDeadSupply(const DataBuffer& chip, const std::vector<ChipRange>& ranges) {
  if (!AllZero(chip, ranges)) return;
  if (std::find(result_.notes.begin(), result_.notes.end(), kDeadSupplyNote) != result_.notes.end()) return;
  result_.notes.emplace_back(kDeadSupplyNote);
}

// The range asked of the chip into data_, with its checksums; false when it did not get there.
bool Job::ReadAsked() {
  if (!PrepareCard()) return false;
  result_.range = ChipRangeAsked();
  data_ = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip({result_.range}, *data_)) return false;
  }
  NoteDeadSupply(*data_, {result_.range});
  result_.sums = ChecksumsOf(RangeBytes(*data_, result_.range));
  return true;
}

void Job::Read() {
  if (!ReadAsked()) return;
  SaveRequest request;
  request.path = options_.output;
  request.format = options_.format;
  request.stdoutFd = io_.stdoutFd;
  request.window = {options_.fileStart, options_.split, options_.swap};
  request.fill = options_.fill;
  request.recordSize = options_.recordSize;
  request.hexSegments = options_.hexSegments;
  request.crlf = options_.crlf;
  request.start = options_.startAddress;
  const SaveResult saved = SaveData(request, *data_, result_.range, [this] { return Stopped(); });
  result_.format = saved.format;
  if (!saved.saved) Stopped();  // a signal that ended the wait for a FIFO's reader
  if (result_.signal != 0 || result_.status != kDone) return;  // stopped: a signal, or the trace failed
  if (!saved.saved) Fail(saved.usage ? kUsage : kFileError, saved.error);
}

// The file's own data, range after range wherever it lies; a window asked for (--file-start,
// --length, ...) is taken as a chip would take it, and --length's range whole, gaps as fill.
void Job::SumOfFile() {
  const bool window = options_.fileStart || options_.chipStart || options_.length ||
                      options_.split != datafile::Split::None || options_.swap;
  if (window) {
    const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
    if (!LoadFile(start, (size_ > 0 ? size_ : datafile::BufferSize) - start)) return;
    if (options_.length) result_.ranges = {result_.range};
    result_.sums = SumsOf(*data_, result_.ranges);
    return;
  }
  const std::string named = options_.file == "-" ? std::string("standard input") : options_.file;
  datafile::DataImage image;
  datafile::LoadOptions load;
  if (options_.allowOverlap) load.overlap = datafile::OverlapPolicy::TakeLater;
  const FileImageLoad read =
      LoadFileImage(options_.file, io_.stdinFd, options_.format, load, [this] { return watch_.Signal() != 0; }, image);
  if (Stopped()) return;
  if (!read.error.empty()) return Fail(kFileError, read.error);
  const std::optional<datafile::ImageFormat>& format = read.format;
  const datafile::LoadResult& loaded = read.loaded;
  if (!loaded.Ok()) return Fail(kFileError, named + ": " + LoadErrorText(loaded, *format));
  if (image.empty()) return Fail(kFileError, named + (read.size == 0 ? ": no data (an empty file)" : ": the file holds no data"));
  datafile::Checksums sums;
  image.ForEachPiece(image.Lowest(), image.Highest(), [&](std::uint32_t, std::span<const std::uint8_t> piece) {
    sums.sum16 = static_cast<std::uint16_t>(sums.sum16 + datafile::Sum16(piece));
    sums.crc32 = datafile::Crc32(piece, sums.crc32);
  });
  result_.format = FileFormatOf(*format);
  result_.load = LoadReport{image.Ranges(), image.size(), 0, loaded.start};
  result_.sums = sums;
}

// Every byte of the file that needs a 0 bit turned into a 1 refuses the write before any
// pulse; the bytes between the file's ranges keep what the chip holds and are not looked at.
void Job::CheckErased() {
  const auto chip = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip(result_.ranges, *chip)) return;
  }
  NoteDeadSupply(*chip, result_.ranges);
  result_.sums = SumsOf(*chip, result_.ranges);  // what the chip holds, if it is refused
  NotErased found;
  for (const ChipRange& range : result_.ranges) {
    for (std::int32_t a = range.ChipStart; a < range.ChipStart + range.RangeLength; ++a) {
      const std::uint8_t want = file_->GetBufferByte(a);
      const std::uint8_t have = chip->GetBufferByte(a);
      if (!chipio::BitsBlocked(want, have)) continue;
      if (++found.count == 1) {
        found.first = a;
        found.chipByte = have;
        found.fileByte = want;
      }
    }
  }
  if (found.count > 0) result_.notErased = found;
}

// Pre: powered for programming. Range after range; with --force a byte that does not
// program is passed over and the write goes on after it (the verify then lists it).
chipio::WriteResult Job::ProgramRanges() {
  chipio::WriteResult all;
  RangesWatch watch(watch_, BytesOf(result_.ranges));
  for (const ChipRange& range : result_.ranges) {
    ChipRange rest = range;
    while (rest.RangeLength > 0) {
      const chipio::WriteResult part = ProgramRange(*card_, rest, *file_, options_.quick, watch);
      all.pulses.Add(part.pulses);
      all.programmed += part.programmed;
      if (part.programmed > 0) result_.lastProgrammed = rest.ChipStart + part.programmed - 1;
      watch.Done(part.programmed);
      if (part.end == chipio::WriteEnd::Done) break;
      if (part.end == chipio::WriteEnd::Stopped || !options_.force) {
        const chipio::PulseStats pulses = std::move(all.pulses);
        const std::int32_t programmed = all.programmed;
        all = part;
        all.pulses = pulses;
        all.programmed = programmed;
        return all;
      }
      if (++result_.passedOver == 1) {  // the first one is kept, as a write without --force gives it
        all.address = part.address;
        all.chipByte = part.chipByte;
        all.value = part.value;
      }
      const std::int32_t past = part.programmed + 1;
      watch.Done(1);
      rest = {rest.ChipStart + past, rest.BufferStart + past, rest.RangeLength - past};
    }
  }
  all.end = chipio::WriteEnd::Done;
  return all;
}

// The serial number and the sum lie inside the range the load gave.
bool Job::StampsInRange() {
  const chipio::ChipRange& r = result_.range;
  const auto check = [&](const std::string& option, std::uint32_t address, std::uint32_t bytes) {
    if (datafile::Inside(address, bytes, static_cast<std::uint32_t>(r.ChipStart),
                         static_cast<std::uint64_t>(std::max(r.RangeLength, 0))))
      return true;
    Fail(kUsage, option + ": " + AddressSpan(address, address + bytes - 1) +
                     " lies outside the range programmed, " +
                     AddressSpan(static_cast<std::uint32_t>(r.ChipStart),
                                 static_cast<std::uint32_t>(r.ChipStart + r.RangeLength - 1)));
    return false;
  };
  if (options_.serial && !check("--serial=" + SerialFieldText(*options_.serial), options_.serial->address,
                                options_.serial->bytes))
    return false;
  return !options_.insertSum || check("--insert-sum=" + SumFieldText(*options_.insertSum),
                                      options_.insertSum->address, datafile::SumBytes(options_.insertSum->kind));
}

// Pre: StampsInRange(). The serial number first, then the sum over the range with it.
void Job::Stamp(DataBuffer& data, std::optional<std::uint64_t> serial) {
  if (options_.serial && serial) {
    const std::vector<std::uint8_t> bytes = datafile::SerialBytes(*options_.serial, *serial);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      data.PutBufferByte(static_cast<std::int32_t>(options_.serial->address + i), bytes[i]);
    result_.serial = serial;
  }
  if (options_.insertSum) {
    std::span<std::uint8_t> range = data.Bytes().subspan(static_cast<std::size_t>(result_.range.ChipStart),
                                                         static_cast<std::size_t>(result_.range.RangeLength));
    result_.insertedSum =
        datafile::InsertSum(*options_.insertSum, range, static_cast<std::uint32_t>(result_.range.ChipStart));
  }
}

void Job::Write() {
  if (!LoadFile(static_cast<std::int32_t>(options_.chipStart.value_or(0)),
                size_ - static_cast<std::int32_t>(options_.chipStart.value_or(0))))
    return;
  if (!StampsInRange()) return;
  Stamp(*data_, std::nullopt);
  WriteChip();
}

// Pre: file_ holds the data of result_.range.
void Job::WriteChip() {
  if (!PrepareCard()) return;
  result_.fileSums = SumsOf(*file_, result_.ranges);
  CheckErased();
  if (Stopped()) return;
  if (result_.notErased && !options_.force) {
    result_.status = kChipNotAsAsked;
    return;
  }
  result_.sums.reset();  // the erased chip's, out of date from the first pulse on: the verify gives them again
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(options_.vcc6 ? 6 : 5);
    watch_.BeginPhase("writing", BytesOf(result_.ranges));
    result_.write = ProgramRanges();
    watch_.EndPhase();
  }
  if (Stopped()) return;
  VerifyAfter(*file_);
  if (result_.write->end != chipio::WriteEnd::Done || result_.passedOver > 0) result_.status = kChipNotAsAsked;
}

WriteData Job::LoadForWrite() {
  WriteData data;
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  if (LoadFile(start, size_ - start) && StampsInRange()) {
    // Without serial numbers every chip gets the same data: the sum goes in once.
    if (!options_.serial) Stamp(*data_, std::nullopt);
    data.data = std::shared_ptr<const DataBuffer>(std::move(data_));
  }
  data.loaded = std::move(result_);
  return data;
}

JobResult Job::WriteInto(const WriteData& data, std::optional<std::uint64_t> serial) {
  const auto start = std::chrono::steady_clock::now();
  const double stoppedBefore = watch_.StoppedSeconds();
  result_.format = data.loaded.format;
  result_.range = data.loaded.range;
  result_.ranges = data.loaded.ranges;
  file_ = data.data.get();
  if (options_.serial && serial) {
    data_ = DataBuffer::AllocateBuffer();
    std::copy(file_->Bytes().begin(), file_->Bytes().end(), data_->Bytes().begin());
    Stamp(*data_, serial);
    file_ = data_.get();
  } else {
    result_.insertedSum = data.loaded.insertedSum;
  }
  WriteChip();
  result_.seconds = Elapsed(start, stoppedBefore);
  return std::move(result_);
}

// The chip read and compared with `file` over the file's ranges; the checksums of what it holds there.
void Job::VerifyAfter(const DataBuffer& file) {
  const auto chip = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip(result_.ranges, *chip, "verifying")) return;
  }
  NoteDeadSupply(*chip, result_.ranges);
  chipio::PassResult pass;
  for (const ChipRange& range : result_.ranges) AddPass(pass, CompareImages(range, file, *chip, options_.list), options_.list);
  result_.pass = std::move(pass);
  result_.sums = SumsOf(*chip, result_.ranges);
  if (!result_.pass->Ok()) result_.status = kChipNotAsAsked;
}

void Job::Verify() {
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  if (!LoadFile(start, size_ - start)) return;
  if (!PrepareCard()) return;
  result_.fileSums = SumsOf(*data_, result_.ranges);
  VerifyAfter(*data_);
}

void Job::Blank() {
  if (!PrepareCard()) return;
  result_.range = {0, 0, size_};
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    watch_.BeginPhase("checking", size_);
    result_.pass = BlankPass(*card_, size_, watch_, options_.list);
    watch_.EndPhase();
  }
  if (Stopped()) return;
  if (result_.pass->bitsNotErased == 8u * static_cast<std::uint32_t>(size_) && size_ >= kDeadSupplyBytes) {
    result_.notes.emplace_back(kDeadSupplyNote);
  }
  if (!result_.pass->Ok()) result_.status = kChipNotAsAsked;
}

// The lock cannot be read back: nothing is verified.
void Job::Protect() {
  if (!PrepareCard()) return;
  result_.range = {kLockAddress, kLockAddress, 1};
  CardIdleGuard idle(*card_);
  card_->PowerUp(options_.vcc6 ? 6 : 5);
  ProgramChipByte(*card_, chipio::ChipTypeAt(options_.kind->type), kLockAddress, kLockValue);
}

// What went wrong in a conversion, as the load and the save say it for the other jobs.
bool Job::ConvertedWell(const datafile::ConvertResult& c) {
  using datafile::ConvertResult;
  const std::string in = options_.file == "-" ? std::string("standard input") : options_.file;
  const std::uint32_t last =
      static_cast<std::uint32_t>(c.outputStart + (c.report.positions > 0 ? c.report.positions - 1 : 0));
  char text[160];
  switch (c.outcome) {
    case ConvertResult::Converted: return true;
    case ConvertResult::LoadFailed: Fail(kFileError, in + ": " + LoadErrorText(c.load, c.from)); break;
    case ConvertResult::EmptyLoad:
      if (c.fileEmpty) {
        Fail(kFileError, in + ": the file holds no data");
        break;
      }
      if (options_.length) {  // the window asked for, as a write names it
        const std::uint64_t first = options_.fileStart.value_or(0);
        const auto lastAsked = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            first + *options_.length - 1, datafile::AddressSpace - 1));
        std::snprintf(text, sizeof text, ": no data at load addresses %s; the file's data lies at ",
                      AddressSpan(static_cast<std::uint32_t>(first), lastAsked).c_str());
      } else {
        std::snprintf(text, sizeof text, ": no data from load address 0x%X on; the file's data lies at ",
                      options_.fileStart.value_or(0));
      }
      Fail(kFileError, in + text + AddressSpan(c.lowest, c.highest) + " (see --file-start)");
      break;
    case ConvertResult::Overflow:
      // Named by the option that moved the output there: --offset, or else --length.
      if (options_.offset || !options_.length) {
        std::snprintf(text, sizeof text, "--offset=0x%X: %llu bytes from there run past 0xFFFFFFFF",
                      c.outputStart, static_cast<unsigned long long>(c.report.positions));
      } else {
        std::snprintf(text, sizeof text, "--length=0x%X from 0x%X runs past 0xFFFFFFFF", *options_.length,
                      c.outputStart);
      }
      Fail(kUsage, text);
      break;
    case ConvertResult::TooLarge: Fail(kUsage, FillError(c.report.positions)); break;
    case ConvertResult::SumOutside: {
      const datafile::SumField& field = *options_.insertSum;
      const std::uint32_t bytes = datafile::SumBytes(field.kind);
      Fail(kUsage, "--insert-sum=" + SumFieldText(field) + ": " +
                       AddressSpan(field.address, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                      std::uint64_t{field.address} + bytes - 1, 0xFFFFFFFF))) +
                       " lies outside the output, " + AddressSpan(c.outputStart, last));
      break;
    }
    case ConvertResult::WriteFailed:
      Fail(kUsage, c.write == datafile::WriteOutcome::AboveSegmentRange
                       ? SegmentsError(last)
                       : RecordSizeError(options_.recordSize.value_or(0), last, LeastSrecordType(options_.output)));
      break;
  }
  return false;
}

// IN to OUT through the data image: no card, and OUT appears only whole.
void Job::Convert() {
  // A record file larger than a piece is loaded a piece at a time, and only its image is
  // held; any other input is read whole.
  InputPieces input;
  const bool opened = input.Open(options_.file, io_.stdinFd, [this] { return watch_.StopRequested(); });
  const std::optional<datafile::ImageFormat> streamed =
      opened && !input.Whole() ? input.RecordFormat() : std::nullopt;
  const bool read = opened && (streamed || input.ReadRest());
  if (Stopped()) return;
  if (!read) return Fail(kFileError, input.Error());
  std::string error;
  const std::optional<datafile::ImageFormat> from =
      streamed ? streamed : LoadFormat(options_.file, input.Text(), FileFormat::Auto, error);  // --format is OUT's
  if (!from) return Fail(kFileError, error);
  datafile::ConvertOptions convert;
  convert.from = from;
  convert.to =
      ImageFormatOf(options_.format == FileFormat::Auto ? FormatForName(options_.output) : options_.format);
  if (options_.allowOverlap) convert.load.overlap = datafile::OverlapPolicy::TakeLater;
  convert.fileStart = options_.fileStart;
  convert.length = options_.length;
  convert.split = options_.split;
  convert.swap = options_.swap;
  convert.offset = options_.offset;
  convert.fill = options_.fill;
  convert.recordSize = options_.recordSize.value_or(0);
  convert.segments = options_.hexSegments;
  convert.crlf = options_.crlf;
  convert.header = SrecordHeader(options_.output);
  convert.leastSrecordType = LeastSrecordType(options_.output);
  convert.start = options_.startAddress;
  convert.insertSum = options_.insertSum;
  OutputFile out = OutputFile::Open(options_.output, io_.stdoutFd, error);
  if (!out.IsOpen()) return Fail(kFileError, error);
  OutputSink sink(out);  // nothing is written before the whole input has loaded
  datafile::ConvertResult converted;
  if (streamed) {
    datafile::DataImage file;
    const datafile::LoadResult load = datafile::LoadRecords(input, *from, file, convert.load);
    if (Stopped()) return;
    if (!input.Error().empty()) return Fail(kFileError, input.Error());
    converted = datafile::ConvertLoadedImage(std::move(file), load, *from, convert, sink);
  } else {
    converted = datafile::ConvertImage(input.Text(), convert, sink);
  }
  result_.format = FileFormatOf(converted.from);
  result_.outputFormat = FileFormatOf(convert.to);
  if (converted.outcome == datafile::ConvertResult::WriteFailed &&
      converted.write == datafile::WriteOutcome::SinkFailed) {
    return Fail(kFileError, sink.Error());
  }
  if (!ConvertedWell(converted)) return;  // the output is left out
  result_.load = LoadReport{converted.report.taken, converted.report.takenBytes, converted.report.leftOut,
                            converted.load.start};
  result_.outputStart = converted.outputStart;
  result_.outputBytes = converted.report.positions;
  result_.insertedSum = converted.insertedSum;
  if (!sink.Flush()) return Fail(kFileError, sink.Error());
  if (Stopped()) return;  // nothing is left under the name
  if (!out.Commit(error)) Fail(kFileError, error);
}

}  // namespace

JobResult RunJob(const Options& options, chipio::CardPorts* card, JobWatch& watch, const JobIo& io) {
  return Job(options, card, watch, io).Run();
}

WriteData LoadWriteData(const Options& options, const JobIo& io) {
  JobWatch none;
  return Job(options, nullptr, none, io).LoadForWrite();
}

JobResult WriteLoaded(const Options& options, const WriteData& data, chipio::CardPorts& card, JobWatch& watch,
                      std::optional<std::uint64_t> serial) {
  return Job(options, &card, watch, {}).WriteInto(data, serial);
}

}  // namespace q19::q19prog
