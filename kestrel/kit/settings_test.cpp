// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "portio/test_as_user.h"

namespace q19::kestrel {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrel-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Path() const { return dir_ / "KESTREL.CFG"; }
  void WriteBytes(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> ReadBytes() const {
    std::ifstream in(Path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

std::vector<std::uint8_t> SampleRecord() {
  std::vector<std::uint8_t> bytes(SettingsSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[0] = 7;      // 8751
  bytes[1] = 5;      // name length
  bytes[257] = 1;    // Write with Vcc=6v On
  bytes[258] = 2;    // an odd option byte
  bytes[287] = 5;    // an odd format byte
  return bytes;
}

TEST_F(SettingsFile, RoundTripsAllBytesInFileOrder) {
  const auto original = SampleRecord();
  WriteBytes(original);
  Settings s;
  std::string error;
  ASSERT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::Ok) << error;
  EXPECT_EQ(s.ChipIndex, 7);
  EXPECT_EQ(s.DataFileNameText(), std::string(reinterpret_cast<const char*>(&original[2]), 5));
  EXPECT_EQ(s.Options[0], 1);
  EXPECT_EQ(s.Options[1], 2);
  EXPECT_EQ(s.Reserved[0], original[261]);
  EXPECT_EQ(s.FileFormat, 5);
  ASSERT_TRUE(WriteSettingsFile(Path(), s, error)) << error;
  EXPECT_EQ(ReadBytes(), original);
}

TEST_F(SettingsFile, ShortFilesKeepTheStartValuesOfWhatTheyLack) {
  Settings s;
  s.ChipIndex = 4;
  s.SetDataFileName("DEMO.BIN");
  s.FileFormat = 1;
  std::string error;
  WriteBytes({});
  ASSERT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::Ok);
  EXPECT_EQ(s.ChipIndex, 4);
  EXPECT_EQ(s.DataFileNameText(), "DEMO.BIN");
  EXPECT_EQ(s.FileFormat, 1);

  WriteBytes({2, 3, 'A', 'B'});  // chip, then part of the name: only those bytes change
  ASSERT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::Ok);
  EXPECT_EQ(s.ChipIndex, 2);
  EXPECT_EQ(s.DataFileNameText(), "ABM");
  EXPECT_EQ(s.FileFormat, 1);
}

TEST_F(SettingsFile, AChipIndexBeyondTheTableFallsBackToTheFirst) {
  WriteBytes({9});
  Settings s;
  s.ChipIndex = 4;
  std::string error;
  ASSERT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::Ok);
  EXPECT_EQ(s.ChipIndex, 0);
}

TEST_F(SettingsFile, MissingFileOrFolderIsNotFound) {
  Settings s;
  std::string error;
  EXPECT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::NotFound);
  fs::create_directory(Path());
  EXPECT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::NotFound);
}

TEST_F(SettingsFile, AWriteCutShortLeavesTheOldFileWhole) {
  const auto original = SampleRecord();
  WriteBytes(original);
  // A file size limit below 288 bytes stands for a full disk.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Settings s;
  std::string error;
  const bool written = WriteSettingsFile(Path(), s, error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, OnlyARegularFileIsReadOrWritten) {
  // KESTREL.CFG as a link to a device once made the device a 288-byte file: anything but
  // a regular file is no settings file at the start and is left alone at the end.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const fs::path other = dir_ / "other";
  std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to a FIFO", [&](const fs::path& p) {
         ASSERT_EQ(::mkfifo(other.c_str(), 0644), 0);
         fs::create_symlink(other, p);
       }},
      {"a link to nothing", [&](const fs::path& p) { fs::create_symlink(other, p); }},
  };
  if (::geteuid() == 0) {  // a device of our own, never one under /dev
    cases.push_back({"a device", [](const fs::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); }});
    cases.push_back({"a link to a device", [&](const fs::path& p) {
                       ASSERT_EQ(::mknod(other.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
                       fs::create_symlink(other, p);
                     }});
  }
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(Path());
    const auto before = fs::symlink_status(Path()).type();
    Settings s;
    std::string error;
    EXPECT_EQ(ReadSettingsFile(Path(), s, error), SettingsFileStatus::NotFound) << c.what;
    EXPECT_FALSE(WriteSettingsFile(Path(), s, error)) << c.what;
    EXPECT_EQ(error, Path().string() + ": not a regular file") << c.what;
    EXPECT_EQ(fs::symlink_status(Path()).type(), before) << c.what;
    if (fs::exists(fs::symlink_status(other))) {
      EXPECT_FALSE(fs::is_regular_file(other)) << c.what;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), fs::exists(fs::symlink_status(other)) ? 2 : 1)
        << c.what << ": nothing new beside it";
  }
}

TEST_F(SettingsFile, ALinkUpdatesTheFileItNamesKeepingItsMode) {
  const fs::path real = dir_ / "real.cfg";
  { std::ofstream(real, std::ios::binary) << std::string(SettingsSize, '\0'); }
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, Path());
  Settings s;
  s.ChipIndex = 4;
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(Path(), s, error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(ReadBytes()[0], 4);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(SettingsFile, AFolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
  // The user may write KESTREL.CFG but not its folder: no temporary file can be made
  // there, and the settings are written over the file itself.
  WriteBytes(std::vector<std::uint8_t>(SettingsSize + 10, 0xEE));
  fs::permissions(Path(), fs::perms::all);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
  const std::string result = portio::testing::AsOrdinaryUser([&] {
    Settings s;
    s.ChipIndex = 6;
    s.SetDataFileName("A.HEX");
    std::string error;
    return WriteSettingsFile(Path(), s, error) ? std::string("written") : error;
  });
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(result, "written");
  const auto bytes = ReadBytes();
  ASSERT_EQ(bytes.size(), SettingsSize);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[1], 5);
  EXPECT_EQ(bytes[287], 0);
}

TEST(Settings, FileNamesAreCutAt255AndTheTailCleared) {
  Settings s;
  s.SetDataFileName(std::string(300, 'x'));
  EXPECT_EQ(s.DataFileName[0], 255);
  s.SetDataFileName("AB");
  EXPECT_EQ(s.DataFileNameText(), "AB");
  EXPECT_EQ(s.DataFileName[3], 0);
}

}  // namespace
}  // namespace q19::kestrel
