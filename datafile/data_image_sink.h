// SPDX-License-Identifier: GPL-3.0-or-later
// Where the writers of data files send their text or bytes: a file, or a string in memory.
#pragma once

#include <string>
#include <string_view>

namespace q19::datafile {

class ImageSink {
 public:
  virtual ~ImageSink() = default;
  // False once a write has failed; the writers then stop.
  virtual bool Write(std::string_view bytes) = 0;
};

class StringSink final : public ImageSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool Write(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }

 private:
  std::string& out_;
};

enum class WriteOutcome {
  Written,
  SinkFailed,         // the sink refused a write
  BadRecordSize,      // a record size the format cannot hold
  AboveSegmentRange,  // Intel HEX 02 records reach 1 MiB; the data lies higher
};

}  // namespace q19::datafile
