// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace q19::kestrel {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrel-printer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // A stand-in for lp: a shell script in the test's folder.
  fs::path Spooler(const std::string& body) {
    const fs::path path = dir_ / "fake-lp";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  fs::path dir_;
};

TEST_F(PrinterTest, AFileIsAppendedTo) {
  const fs::path file = dir_ / "listing.txt";
  std::ofstream(file, std::ios::binary) << "earlier\r\n";
  Printer printer(file.string());
  EXPECT_FALSE(printer.UsesSpooler());
  EXPECT_TRUE(printer.Print("one\r\n"));
  EXPECT_TRUE(printer.Print(std::string("\x00\xFF two\r\n", 8)));
  EXPECT_EQ(Read(file), std::string("earlier\r\none\r\n\x00\xFF two\r\n", 22));
  EXPECT_FALSE(printer.Failed());
  EXPECT_EQ(printer.FailureLine(), "");
}

TEST_F(PrinterTest, AMissingDeviceIsNeverCreated) {
  Printer printer("/dev/kestrel-no-such-printer");
  EXPECT_FALSE(printer.Print("x\r\n"));
  EXPECT_FALSE(fs::exists("/dev/kestrel-no-such-printer"));
  EXPECT_EQ(printer.FailureLine(),
            "kestrel: printer /dev/kestrel-no-such-printer failed: cannot open it: No such file or directory");
}

// A link to a listing file appends to that file; a link to nothing is refused, its target
// never made, as every writer refuses it.
TEST_F(PrinterTest, ALinkIsFollowedAndALinkToNothingRefused) {
  const fs::path file = dir_ / "listing.txt";
  std::ofstream(file, std::ios::binary) << "earlier\r\n";
  fs::create_symlink("listing.txt", dir_ / "link.txt");
  Printer linked((dir_ / "link.txt").string());
  EXPECT_TRUE(linked.Print("one\r\n"));
  EXPECT_EQ(Read(file), "earlier\r\none\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));

  const fs::path dangling = dir_ / "dangling.txt";
  fs::create_symlink("missing.txt", dangling);
  Printer printer(dangling.string());
  EXPECT_FALSE(printer.Print("x\r\n"));
  EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
  EXPECT_EQ(printer.FailureLine(),
            "kestrel: printer " + dangling.string() + " failed: cannot open it: a link to a missing file");
}

TEST_F(PrinterTest, EveryFailedListingIsCountedInTheOneLine) {
  Printer printer((dir_ / "no-folder" / "listing.txt").string());
  EXPECT_FALSE(printer.Print("a"));
  EXPECT_FALSE(printer.Print("b"));
  const std::string line = printer.FailureLine();
  EXPECT_NE(line.find("no-folder/listing.txt failed: cannot open it"), std::string::npos) << line;
  EXPECT_NE(line.find("(2 listings not printed)"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(PrinterTest, TheSpoolerGetsTheListingOnItsInputAndAFixedArgumentList) {
  const fs::path received = dir_ / "received";
  const fs::path args = dir_ / "args";
  const fs::path lp = Spooler("printf '%s|' \"$0\" \"$@\" > '" + args.string() + "'; cat > '" +
                              received.string() + "'; echo 'request id is x-1'");
  const std::string listing(200000, 'L');  // more than a pipe holds
  for (const auto& [destination, expectedArgs] :
       {std::pair<std::string, std::string>{"", "|"}, {"lp", "|"}, {"lp:office; rm -rf x", "|-d|office; rm -rf x|"}}) {
    Printer printer(destination, lp.string());
    EXPECT_TRUE(printer.UsesSpooler());
    EXPECT_TRUE(printer.Print(listing)) << printer.FailureLine();
    EXPECT_EQ(Read(received), listing);
    const std::string said = Read(args);
    EXPECT_EQ(said.substr(said.find('|')), expectedArgs) << destination;
  }
}

TEST_F(PrinterTest, ASpoolerThatFailsIsRecordedWithWhatItSaid) {
  Printer refusing("", Spooler("cat > /dev/null; echo 'lp: Error - no default destination' >&2; exit 1").string());
  EXPECT_FALSE(refusing.Print("listing\r\n"));
  EXPECT_EQ(refusing.FailureLine(),
            "kestrel: printer lp failed: " + (dir_ / "fake-lp").string() +
                " ended with status 1 (lp: Error - no default destination)");
}

TEST_F(PrinterTest, ASpoolerThatStopsReadingDoesNotEndTheProgram) {
  Printer quitting("", Spooler("exit 0").string());
  EXPECT_FALSE(quitting.Print(std::string(1 << 20, 'x')));  // SIGPIPE would end this test
  EXPECT_NE(quitting.FailureLine().find("the spooler did not take the listing"), std::string::npos) << quitting.FailureLine();
}

TEST_F(PrinterTest, AMissingSpoolerIsRecorded) {
  Printer printer("", (dir_ / "no-lp-here").string());
  EXPECT_FALSE(printer.Print("x"));
  EXPECT_NE(printer.FailureLine().find("cannot start"), std::string::npos) << printer.FailureLine();
}

TEST_F(PrinterTest, TheLineAtExitIsWrittenOnlyAfterAFailure) {
  const fs::path out = dir_ / "stderr";
  Printer good((dir_ / "ok.txt").string());
  good.Print("x");
  Printer bad("/dev/kestrel-no-such-printer");
  bad.Print("x");
  std::FILE* stream = std::fopen(out.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  ReportPrinterFailure(good, stream);
  ReportPrinterFailure(bad, stream);
  std::fclose(stream);
  EXPECT_EQ(Read(out), bad.FailureLine() + "\n");
}

}  // namespace
}  // namespace q19::kestrel
