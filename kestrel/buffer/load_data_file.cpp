// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "datafile/intel_hex_reader.h"
#include "kestrel/buffer/file_commands.h"
#include "kestrel/buffer/file_prompts.h"
#include "kestrel/buffer/file_search.h"
#include "kestrel/buffer/hex_load_message.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect kLoadFrame{20, 10, 70, 15};

// How a prompt that gave no value ends the command.
LoadEnd NotLoaded(HexAnswer::Kind kind) { return kind == HexAnswer::Cancelled ? LoadEnd::Cancelled : LoadEnd::Failed; }

// Loads the prepared range; a failure is shown in the error box, and the bytes stored
// before it stay.
LoadEnd LoadRange(KestrelContext& ctx, DataFile& file, LoadMode mode, const BinaryRange& range) {
  if (ctx.settings.FileFormat != 0) {
    TextLineReader text(file, LongestHexRecord);
    const HexLoadOutcome outcome = LoadHexRecords(
        text, {static_cast<std::int32_t>(range.FileStart), range.BufferStart, range.RangeLength}, ctx.Buffer());
    if (outcome == HexLoadOutcome::Loaded) return LoadEnd::Loaded;
    if (!ctx.Ending()) ShowErrorBox(ctx, HexLoadMessage(outcome));
    return LoadEnd::Failed;
  }
  const IoResult result = mode == LoadMode::AllBytes ? LoadBinaryBytes(file, range, ctx.Buffer())
                                                     : LoadAlternateBytes(file, mode, range, ctx.Buffer());
  if (result) return LoadEnd::Loaded;
  ShowErrorBox(ctx, FileReadError);
  return LoadEnd::Failed;
}

}  // namespace

LoadEnd LoadDataFile(KestrelContext& ctx, LoadMode mode) {
  const std::uint8_t field = ctx.colours.value;
  ShellWindow window = OpenWindow(ctx, FramedWindow(kLoadFrame, FileWindowBody, FileWindowFrame, FileWindowBody, " Load File "));
  if (!window) return LoadEnd::Failed;
  const std::optional<std::string> typed = AskDataFileName(ctx, field);
  if (!typed) return LoadEnd::Cancelled;

  const std::filesystem::path current = CurrentDirectory();
  const std::string found = SearchDataFile(FileSystemName(*typed), DataFileSearchPath(), current);
  if (found.empty()) {
    SetDataFileName(ctx, "");
    ShowErrorBox(ctx, FileNotFound);
    return LoadEnd::Failed;
  }
  const std::string fullName = ExpandFileName(found, current);  // the whole name, however long
  SetDataFileName(ctx, fullName);

  int error = 0;
  DataFile file = DataFile::OpenForReading(fullName, error);
  if (!file.IsOpen()) {
    ShowErrorBox(ctx, FileReadError);
    return LoadEnd::Failed;
  }
  file.StopWhen([&ctx] { return ctx.Ending(); });  // a signal ends a long skip at once
  const bool hex = ctx.settings.FileFormat != 0;

  const HexAnswer fileStart =
      AskHexValue(ctx, "File start address (hex):   ", 12, FilePromptColumn, 5, "0", FileWindowBody, field);
  if (Refused(ctx, fileStart, ErrorInAddress)) return NotLoaded(fileStart.kind);
  if (!hex && fileStart.value >= file.size()) {  // an Intel HEX file has no such bound
    ShowErrorBox(ctx, AddressOutOfRange);
    return LoadEnd::Failed;
  }
  std::int32_t bufferStart = 0;
  if (const auto kind = AskFileBufferStart(ctx, 13, field, bufferStart); kind != HexAnswer::Ok) return NotLoaded(kind);

  // A binary file offers what it holds from the start, up to the chip's size.
  const std::int32_t fallback =
      hex ? BufferSize
          : static_cast<std::int32_t>(std::min<std::int64_t>(file.size() - fileStart.value, ctx.Chip().size));
  std::int32_t length = 0;
  if (const auto kind = AskFileLength(ctx, 14, field, fallback, bufferStart, length); kind != HexAnswer::Ok)
    return NotLoaded(kind);
  const BinaryRange range{fileStart.value, bufferStart, length};

  ShellWindow note = ShowProcessing(ctx);
  if (!note) return LoadEnd::Failed;
  return LoadRange(ctx, file, mode, range);
}

}  // namespace q19::kestrel
