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
  virtual void write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    data_.append(bytes);
    total_ += bytes.size();
  }
  const std::string& data() const { return data_; }
  std::uint64_t total() const { return total_; }  // every byte ever written
  void clear() { data_.clear(); }

 private:
  std::string data_;
  std::uint64_t total_ = 0;
};

// Writes all of every block to a file descriptor, waiting while it is full. Errors (a
// terminal that went away) drop the bytes: the program still ends in order.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace q19::textui
