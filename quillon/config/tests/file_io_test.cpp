// The program's fixed file names resolve into the working directory; the
// bounded read leaves the file system as it found it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bus_config_test_support.h"
#include "config/bus_config.h"
#include "config/file_io.h"

namespace quillon::config {
namespace {

struct NameCase {
    const char *given;
    const char *resolved;
    friend void PrintTo(const NameCase &c, std::ostream *os) { *os << '"' << c.given << '"'; }
};

class WorkingDirName : public testing::TestWithParam<NameCase> {};

TEST_P(WorkingDirName, KeepsTheBaseNameOfWindowsDrivePathsOnly)
{
    EXPECT_EQ(WorkingDirFile(GetParam().given), GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(
    FileNames, WorkingDirName,
    testing::Values(NameCase{"auto_save0.cfg", "auto_save0.cfg"}, NameCase{"c:\\poslog 0.txt", "poslog 0.txt"},
                    NameCase{"C:\\logs\\run\\pitchErrlog.txt", "pitchErrlog.txt"}, NameCase{"d:name.txt", "name.txt"},
                    // A Linux path the user chose stays as it is.
                    NameCase{"/var/tmp/bus.cfg", "/var/tmp/bus.cfg"}, NameCase{"sub/bus.cfg", "sub/bus.cfg"}));

TEST(FileNames, AutoSavePathIsThePlainDecimalCardNumber)
{
    EXPECT_EQ(BusAutoSavePath(0), "auto_save0.cfg");
    EXPECT_EQ(BusAutoSavePath(31), "auto_save31.cfg");
}

struct ReadCase {
    const char *name;
    const char *file;     // what there.cfg holds before (nullptr: there is none)
    const char *relPath;  // what is read
    bool ok;              // the read succeeds
    const char *expected; // what it reads
};

class ReadHead : public testing::TestWithParam<ReadCase> {};

// Whatever the path, reading changes no file: a missing file is not created
// (a mistyped path must leave nothing behind), nor a missing folder.
TEST_P(ReadHead, ReadsAtMostTheLimitAndCreatesNothing)
{
    const ReadCase &c = GetParam();
    test::TempDir dir;
    if (c.file)
        std::ofstream(dir / "there.cfg", std::ios::binary) << c.file;
    std::vector<std::uint8_t> out{9, 9};
    const FileResult r = ReadFileHead(dir / c.relPath, 4, out);
    EXPECT_EQ(bool(r), c.ok) << r.error;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (c.file ? std::vector<std::string>{"there.cfg"} : std::vector<std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(FileRead, ReadHead,
                         testing::Values(ReadCase{"Existing", "abcdef", "there.cfg", true, "abcd"},
                                         ReadCase{"Short", "ab", "there.cfg", true, "ab"},
                                         ReadCase{"EmptyFile", "", "there.cfg", true, ""},
                                         ReadCase{"MissingFile", nullptr, "new.cfg", true, ""},
                                         ReadCase{"MissingBesideAnother", "abc", "new.cfg", true, ""},
                                         ReadCase{"MissingFolder", nullptr, "no/such/new.cfg", false, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FileRead, CreateIfMissingMakesAnEmptyFileAndKeepsAnExistingOne)
{
    test::TempDir dir;
    ASSERT_TRUE(CreateIfMissing(dir / "new.cfg"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new.cfg"), 0u);
    std::ofstream(dir / "there.cfg", std::ios::binary) << "abc";
    ASSERT_TRUE(CreateIfMissing(dir / "there.cfg"));
    EXPECT_EQ(std::filesystem::file_size(dir / "there.cfg"), 3u);
    EXPECT_FALSE(CreateIfMissing(dir / "no/such/new.cfg"));
}

} // namespace
} // namespace quillon::config
