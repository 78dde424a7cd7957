// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/buffer/file_search.h"

#include <cstdlib>
#include <system_error>

#include "charset/cp866.h"

namespace q19::kestrel {
namespace {

namespace fs = std::filesystem;

// Finds a regular file for a typed name and converts names between code page 866 and UTF-8.
// Candidates are tested from currentDir, so relative list entries work, but the result comes back
// unjoined and needs ExpandFileName to become absolute.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);  // follows links
}

}  // namespace

std::string SearchDataFile(std::string_view name, std::string_view pathList, const fs::path& currentDir) {
  if (name.empty()) return {};
  const fs::path typed{std::string(name)};
  // Joining an absolute name to a folder gives that name alone, so this test serves both kinds.
  if (IsFile(currentDir / typed)) return std::string(name);
  if (typed.is_absolute()) return {};
  while (!pathList.empty()) {
    const std::size_t colon = pathList.find(':');
    std::string directory(pathList.substr(0, colon));
    // The last entry has no colon; npos + 1 would wrap to 0, remove nothing and loop forever.
    pathList.remove_prefix(colon == std::string_view::npos ? pathList.size() : colon + 1);
    if (directory.empty()) continue;  // the current directory, already tried
    std::string candidate = directory.back() == '/' ? directory : directory + '/';
    candidate.append(name);
    if (IsFile(currentDir / fs::path(candidate))) return candidate;
  }
  return {};
}

std::string ExpandFileName(std::string_view name, const fs::path& currentDir) {
  // Works on the text alone, so a file about to be created need not exist.
  return (currentDir / fs::path(std::string(name))).lexically_normal().string();
}

std::string FileSystemName(std::string_view typed) { return charset::Cp866ToUtf8(typed); }

std::string ShownFileName(std::string_view fileSystemName) { return charset::Utf8ToCp866(fileSystemName); }

std::string DataFileSearchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

}  // namespace q19::kestrel
