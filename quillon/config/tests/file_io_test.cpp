// The program's fixed file names resolve into the working directory.
#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace quillon::config
