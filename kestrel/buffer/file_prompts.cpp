// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/buffer/file_prompts.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "kestrel/buffer/file_search.h"
#include "kestrel/kit/context.h"
#include "kestrel/kit/status_line.h"

namespace q19::kestrel {
namespace {

// Asks for the name, buffer start and length that loading and saving share, and keeps the chosen
// name in the settings. The numeric prompts write their result through a reference only on Ok, so
// a caller must check the returned kind before using the value. The start has to be asked before
// the length, which is cut against it.
constexpr int kNameRow = 11;
constexpr int kNameWidth = 38;
// The field shows 38 characters and scrolls: a full name seldom fits in 38.
constexpr int kNameLength = 255;

}  // namespace

std::optional<std::string> AskDataFileName(KestrelContext& ctx, std::uint8_t field) {
  textui::LineEditSpec spec;
  spec.row = kNameRow;
  spec.column = FilePromptColumn;
  spec.prompt = "Name: ";
  spec.promptAttr = FileWindowBody;
  spec.width = kNameWidth;
  spec.maxLength = kNameLength;
  spec.textAttr = field;
  spec.controlAttr = field;
  return AskLine(ctx, spec, ctx.settings.DataFileNameText());
}

HexAnswer::Kind AskFileBufferStart(KestrelContext& ctx, int row, std::uint8_t field, std::int32_t& start) {
  const HexAnswer answer =
      AskHexValue(ctx, "Buffer start address (hex): ", row, FilePromptColumn, 5, "0", FileWindowBody, field);
  if (Refused(ctx, answer, ErrorInAddress)) return answer.kind;
  // The last buffer byte is still a valid start: with a buffer of 20000 hex bytes, 1FFFF passes
  // and 20000 is refused.
  if (answer.value > BufferSize - 1) {
    ShowErrorBox(ctx, AddressOutOfRange);
    return HexAnswer::Bad;
  }
  start = answer.value;
  return HexAnswer::Ok;
}

HexAnswer::Kind AskFileLength(KestrelContext& ctx, int row, std::uint8_t field, std::int32_t fallback,
                              std::int32_t bufferStart, std::int32_t& length) {
  const HexAnswer answer = AskHexValue(ctx, "Data length, bytes (hex):   ", row, FilePromptColumn, 8,
                                       HexPreset(fallback), FileWindowBody, field);
  if (Refused(ctx, answer, ErrorInDataLength)) return answer.kind;
  // Relies on bufferStart having passed AskFileBufferStart, so at least one byte of room is left:
  // from 1FFFF an answer of 20000 becomes 1.
  length = std::min(answer.value, BufferSize - bufferStart);
  return HexAnswer::Ok;
}

void SetDataFileName(KestrelContext& ctx, std::string_view fileSystemName) {
  ctx.settings.SetDataFileName(ShownFileName(fileSystemName));  // keeps the first 255
  ShowStatusLine(ctx);
}

std::filesystem::path CurrentDirectory() {
  std::error_code error;
  // The error_code form reports a vanished folder without throwing.
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path("/") : current;
}

void EndOnFileFailure(KestrelContext& ctx, std::string_view fileName, std::string_view what, const IoResult& result) {
  std::string line = "kestrel: ";
  // result.error is read as an errno value, so this suits only results that carry one.
  line.append(fileName).append(": ").append(what).append(": ").append(std::strerror(result.error));
  EndProgram(ctx, 1, std::move(line));
}

}  // namespace q19::kestrel
