// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/buffer/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/test_support.h"
#include "kestrel/kit/engine.h"

// The data file tests' scratch folders and patterns serve the file command tests too.
namespace q19::kestrel::testing {
using namespace q19::datafile::testing;
}  // namespace q19::kestrel::testing

namespace q19::kestrel {
namespace {

using testing::ScratchDir;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(SearchDataFile, TheNameAsTypedFirstThenThePathInOrder) {
  ScratchDir dir;
  fs::create_directories(dir.Path() / "work" / "sub");
  fs::create_directories(dir.Path() / "one");
  fs::create_directories(dir.Path() / "two" / "a.hex");  // a directory of that name
  fs::create_directories(dir.Path() / "three");
  WriteFile(dir / "work/here.bin", "x");
  WriteFile(dir / "work/sub/deep.bin", "x");
  WriteFile(dir / "one/here.bin", "x");
  WriteFile(dir / "one/b.hex", "x");
  WriteFile(dir / "three/a.hex", "x");
  WriteFile(dir / "three/b.hex", "x");
  const fs::path work = dir.Path() / "work";
  const std::string one = (dir.Path() / "one").string(), two = (dir.Path() / "two").string(),
                    three = (dir.Path() / "three").string();
  const std::string path = two + "::" + one + "/:" + three;
  struct Case {
    std::string name, found;
  };
  const Case cases[] = {
      {"here.bin", "here.bin"},
      {"sub/deep.bin", "sub/deep.bin"},
      {"a.hex", three + "/a.hex"},  // the directory in "two" does not count
      {"b.hex", one + "/b.hex"},    // a "/" already there is not doubled
      {"missing.bin", ""},
      {"", ""},
      {"sub", ""},
      {(dir.Path() / "one/b.hex").string(), (dir.Path() / "one/b.hex").string()},
      {"/b.hex", ""},  // an absolute name is not looked for along the path
  };
  for (const Case& c : cases) EXPECT_EQ(SearchDataFile(c.name, path, work), c.found) << c.name;
  EXPECT_EQ(SearchDataFile("a.hex", "", work), "");
  EXPECT_EQ(SearchDataFile("a.hex", "../three", work), "../three/a.hex");
}

TEST(ExpandFileName, AbsoluteAndNormalised) {
  const fs::path cwd = "/home/user/work";
  struct Case {
    std::string name, full;
  };
  // The work is on the text alone, so none of these files has to exist. In the third case ".."
  // removes "work" and the double slash becomes one.
  const Case cases[] = {
      {"a.hex", "/home/user/work/a.hex"},
      {"./sub/../b.bin", "/home/user/work/b.bin"},
      {"../other//c.bin", "/home/user/other/c.bin"},
      {"/tmp/x.bin", "/tmp/x.bin"},
      {"/tmp/./y/../x.bin", "/tmp/x.bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.name, cwd), c.full) << c.name;
}

TEST(FileSystemName, TypedCyrillicIsUtf8OnDisk) {
  // Six letters take one byte each here and two each in UTF-8; the dot ends the last hex escape.
  const std::string typed = "\xA4\xA0\xAD\xAD\xEB\xA5.bin";  // "данные.bin" in code page 866
  EXPECT_EQ(FileSystemName(typed), "данные.bin");
  EXPECT_EQ(ShownFileName("данные.bin"), typed);
  EXPECT_EQ(FileSystemName("plain/a.hex"), "plain/a.hex");
}

}  // namespace
}  // namespace q19::kestrel
