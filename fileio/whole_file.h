// SPDX-License-Identifier: GPL-3.0-or-later
// A file that appears only when it is whole, written one way by every program:
// - a regular file (new, or an existing one) is written into an unnamed file in its folder,
//   which gets a name beside it only at Commit and is renamed over it at once, with the
//   signals that end a program held off in between: an interrupt, a kill or a full disk
//   leaves the old file as it was, or nothing, and never a temporary file beside it;
// - it keeps the old file's mode (and owner, where the user may give it); a new file gets
//   what the umask leaves of 0666;
// - a link is followed to the file it names, which is replaced; the link stays. A link to
//   nothing is refused, never made into a file;
// - a file the user may not write is never replaced (the folder's permission to rename
//   over it is no permission to change it);
// - a device or a FIFO is written as it stands: never created, emptied or renamed over.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fileio/unique_fd.h"
#include "fileio/write_all.h"

namespace q19::fileio {

enum class FileStatus : std::uint8_t {
  Ok,
  Exists,        // an existing file, and the caller asked not to replace one
  DanglingLink,  // the name is a link to nothing
  NotRegular,    // neither a regular file, a device nor a FIFO (a socket, say): ENXIO
  Failed,        // `error` says why: EISDIR for a folder, EACCES for a file the user may not write
};

struct FileResult {
  FileStatus status = FileStatus::Ok;
  int error = 0;  // an errno: for Failed, ENOENT for DanglingLink, ENXIO for NotRegular
  explicit operator bool() const { return status == FileStatus::Ok; }
};

struct WholeOptions {
  bool replace = true;  // false: an existing regular file is left alone (Exists)
  bool sync = false;    // the data is on the disk before the file takes its name
  // An existing file whose folder takes no new file is written over where it stands and
  // cut to its new length: not whole if it fails, but the only way to write it at all.
  bool inPlaceFallback = false;
};

class WholeFile {
 public:
  static WholeFile Open(const std::string& path, const WholeOptions& options, FileResult& result);

  WholeFile() = default;
  WholeFile(WholeFile&& other) noexcept;
  WholeFile& operator=(WholeFile&& other) noexcept;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { Discard(); }  // a file not committed leaves nothing behind

  bool IsOpen() const { return fd_.IsOpen(); }
  int Fd() const { return fd_.Get(); }
  bool AsItStands() const { return way_ == Way::AsItStands || way_ == Way::InPlace; }

  // 0 or an errno, as WriteAll.
  [[nodiscard]] int Write(std::span<const std::uint8_t> bytes, const StopAsk& stop = {},
                          std::size_t* written = nullptr);
  [[nodiscard]] int Write(std::string_view bytes, const StopAsk& stop = {}, std::size_t* written = nullptr);
  // Closes the file and, for a regular file, puts it under its name. After a failure
  // nothing is left of the new file and the old one is as it was.
  FileResult Commit();
  void Discard();

 private:
  enum class Way : std::uint8_t { Unnamed, Named, AsItStands, InPlace };

  UniqueFd fd_;
  Way way_ = Way::AsItStands;
  bool sync_ = false;
  std::string target_;     // the regular file's name (a link's target): renamed to at Commit
  std::string temporary_;  // Named: the temporary file's name, removed unless committed
  std::uint64_t written_ = 0;
};

// Open, Write and Commit in one.
FileResult WriteWhole(const std::string& path, std::string_view bytes, const WholeOptions& options = {});

}  // namespace q19::fileio
