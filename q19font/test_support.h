// Helpers shared by q19font's tests: temporary folders, whole files, small fonts, and the
// built program run as a user runs it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace q19::font::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "q19font.XXXXXX").string();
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

// The glyph bytes of a font of 256 cells, each cell different from the others.
inline std::string Cells(int height, int rowBytes = 1) {
  std::string out;
  for (int code = 0; code < 256; ++code)
    for (int i = 0; i < height * rowBytes; ++i) out.push_back(static_cast<char>(code * 7 + i * 13 + 1));
  return out;
}

inline std::string Psf1(int height, const std::string& cells) {
  return std::string("\x36\x04\x00", 3) + static_cast<char>(height) + cells;
}

struct Run {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs q19font with `args` in `folder`, standard input from `input`, in the locale `locale`.
inline Run RunQ19font(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      const std::string& input = "", const std::string& locale = "C") {
  const std::string program = Q19FONT_PATH;
  const std::string in = (folder / ".stdin").string(), out = (folder / ".stdout").string(),
                    err = (folder / ".stderr").string();
  WriteFile(in, input);
  std::vector<std::string> env = {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
              e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(folder.c_str()) != 0)
      _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  Run run;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  for (const auto& f : {in, out, err}) std::filesystem::remove(f);
  return run;
}

}  // namespace q19::font::testing
