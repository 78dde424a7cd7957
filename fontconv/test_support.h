// Helpers shared by the converter's tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>
#include <string_view>

#include "charset/cp866.h"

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

// The converter's texts are written in UTF-8 here and compared as the CP866 it prints.
inline std::string Cp(std::string_view utf8) { return charset::utf8ToCp866(utf8); }

// The built programs and the real font the program tests run, from the build.
namespace programs {
inline const std::string kVga = GX_VGA16_PATH;
inline const std::string kEga = GX_EGA_PATH;
inline const std::string kCga = GX_CGA_PATH;
inline const std::string kRealFont = std::string(FONTCONV_TESTDATA) + "/cp866-8x16.fnt";
}  // namespace programs

inline std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}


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

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace q19::fontconv::testing {

struct ProgramResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output, byte for byte
};

// Runs `program` with `args` in `folder`, standard input read from `input`, in the locale
// `locale` (LC_ALL), as a user's shell would.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& folder, const std::string& input = "",
                                const std::string& locale = "C") {
  const std::string inPath = (folder / ".stdin").string();
  const std::string outPath = (folder / ".stdout").string();
  WriteFile(inPath, input);
  std::vector<std::string> env = {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0)
      _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ProgramResult result;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  result.out = ReadFile(outPath);
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  return result;
}

}  // namespace q19::fontconv::testing
