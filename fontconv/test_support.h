// Helpers shared by the converter's tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>

namespace q19::fontconv::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fontconv.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace q19::fontconv::testing

namespace q19::fontconv::testing {

// The console list of the given codes as the progress list prints it, from a fresh start.
template <typename Codes>
std::string CodeList(const Codes& codes) {
  std::string out;
  int column = 80;
  for (int code : codes) {
    if (column >= 80) {
      out += '\n';
      column = 1;
    }
    if (column > 1) {
      out += ' ';
      ++column;
    }
    std::string digits = std::to_string(code);
    out += std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
    column += 3;
  }
  return out;
}

inline std::string CodeRange(int first, int last) {
  std::string out;
  std::vector<int> codes;
  for (int c = first; c <= last; ++c) codes.push_back(c);
  return CodeList(codes);
}

}  // namespace q19::fontconv::testing
