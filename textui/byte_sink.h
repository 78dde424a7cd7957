// SPDX-License-Identifier: GPL-3.0-or-later
// Where the terminal front end's bytes go: the terminal's file descriptor, or memory
// (tests and benchmarks count them there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace q19::textui {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    data_.append(bytes);
    total_ += bytes.size();
  }
  const std::string& data() const { return data_; }
  std::uint64_t Total() const { return total_; }  // every byte ever written
  void Clear() { data_.clear(); }

 private:
  std::string data_;
  std::uint64_t total_ = 0;
};

// Writes all of every block to a file descriptor, waiting while it is full. After an
// error (a terminal that went away) every byte is dropped without another try, so the
// program ends in order and at once.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  bool Failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace q19::textui
