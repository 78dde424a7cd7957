#include "kestrel/buffer/file_prompts.h"

#include <cstring>
#include <system_error>

#include "kestrel/buffer/file_search.h"
#include "kestrel/shell/context.h"
#include "kestrel/shell/status_line.h"

namespace q19::kestrel {
namespace {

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
  return AskLine(ctx, spec, ctx.settings.dataFileName());
}

void SetDataFileName(KestrelContext& ctx, std::string_view fileSystemName) {
  ctx.settings.setDataFileName(ShownFileName(fileSystemName));  // keeps the first 255
  ShowStatusLine(ctx);
}

std::filesystem::path CurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path("/") : current;
}

void EndOnFileFailure(KestrelContext& ctx, std::string_view fileName, std::string_view what, const IoResult& result) {
  std::string line = "kestrel: ";
  line.append(fileName).append(": ").append(what).append(": ").append(std::strerror(result.error));
  EndProgram(ctx, 1, std::move(line));
}

}  // namespace q19::kestrel
