// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a data file by name, and its full name.
//
// Names are kept as the user typed them (code page 866) in the settings and on screen, and
// as UTF-8 for the file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace q19::kestrel {

// The name as typed when it names a file seen from `currentDir`, else the first directory
// of `pathList` (separated by ":") that holds it, joined with "/"; empty when no directory
// does. Directories and devices do not count. An absolute name is not looked up along the
// list.
std::string SearchDataFile(std::string_view name, std::string_view pathList,
                           const std::filesystem::path& currentDir);

// The absolute, normalised form of `name` seen from `currentDir` (links are not resolved).
std::string ExpandFileName(std::string_view name, const std::filesystem::path& currentDir);

// The file system's form of a name as typed, and the typed form of a file system name.
std::string FileSystemName(std::string_view typed);
std::string ShownFileName(std::string_view fileSystemName);

// The directories to search, from the environment (empty when PATH is not set).
std::string DataFileSearchPath();

}  // namespace q19::kestrel
