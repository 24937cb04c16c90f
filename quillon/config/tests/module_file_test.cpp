// The expected-slave module file: 96 bytes, all or nothing.
#include <csignal>
#include <fstream>

#include <sys/resource.h>

#include "bus_config_test_support.h"
#include "config/module_file.h"

namespace quillon::config::test {
namespace {

ModuleList Distinct()
{
    ModuleList l;
    for (std::size_t i = 0; i < kModulePositions; ++i) {
        // Gives each number four different byte values, so a wrong byte order shows: position 1
        // gets 0x02040608. The product is unsigned and stays below 2^31 for all 12 positions.
        l.deviceType[i] = static_cast<std::int32_t>(0x01020304u * (i + 1));
        // Covers zero and negative numbers, from 0 at position 0 down to -0xB000 at position 11.
        l.identity[i] = -static_cast<std::int32_t>(i) * 0x1000;
    }
    return l;
}

std::vector<std::uint8_t> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Within this unnamed namespace the name hides the support header's WriteBytes, which has the same
// parameters; a call from the enclosing namespace would be ambiguous.
void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &b)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(ModuleFile, RecordsAreDeviceTypeThenIdentityLittleEndian)
{
    ModuleList l;
    l.deviceType[0] = 0x05200191;
    l.identity[0] = 0x2000;
    // The last position: its 8-byte record starts at 11 * 8 = 88, and its identity stays 0.
    l.deviceType[11] = -1;
    const std::vector<std::uint8_t> b = EncodeModuleList(l);
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 8)),
              (std::vector<std::uint8_t>{0x91, 0x01, 0x20, 0x05, 0x00, 0x20, 0x00, 0x00}));
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 88, b.end())),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(ModuleFile, RoundTripIsByteExact)
{
    TempDir d;
    const ModuleList l = Distinct();
    ASSERT_TRUE(WriteModuleFile(l, d / "m.cfg"));
    EXPECT_EQ(ReadAll(d / "m.cfg"), EncodeModuleList(l));
    ModuleList back;
    ASSERT_TRUE(ReadModuleFile(back, d / "m.cfg"));
    EXPECT_EQ(back, l);
    ASSERT_TRUE(WriteModuleFile(back, d / "m2.cfg"));
    EXPECT_EQ(ReadAll(d / "m2.cfg"), ReadAll(d / "m.cfg"));
}

struct BadRead {
    const char *name;
    int bytes; // -1: no file, -2: a folder
};

class RefusedRead : public testing::TestWithParam<BadRead> {};

TEST_P(RefusedRead, LeavesTheListUnchangedAndCreatesNothing)
{
    TempDir d;
    const std::string path = d / "m.cfg";
    if (GetParam().bytes >= 0)
        WriteBytes(path, std::vector<std::uint8_t>(static_cast<std::size_t>(GetParam().bytes), 0x11));
    else if (GetParam().bytes == -2)
        fs::create_directory(path);
    ModuleList l = Distinct();
    FileResult r = ReadModuleFile(l, path);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(l, Distinct());
    // A missing file is refused here and not created, whereas ReadBusConfig creates it and
    // succeeds.
    if (GetParam().bytes == -1) {
        EXPECT_FALSE(fs::exists(path));
    }
}

// 88 bytes are 11 complete records, yet none of them may reach the list: the read needs all 96
// bytes.
INSTANTIATE_TEST_SUITE_P(ModuleFile, RefusedRead,
                         testing::Values(BadRead{"Missing", -1}, BadRead{"Folder", -2}, BadRead{"Empty", 0},
                                         BadRead{"OneRecordShort", 88}, BadRead{"OneByteShort", 95}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(ModuleFile, ALongerFileGivesItsFirst96Bytes)
{
    TempDir d;
    std::vector<std::uint8_t> b = EncodeModuleList(Distinct());
    b.resize(200, 0xEE);
    WriteBytes(d / "m.cfg", b);
    ModuleList l;
    ASSERT_TRUE(ReadModuleFile(l, d / "m.cfg"));
    EXPECT_EQ(l, Distinct());
}

TEST(ModuleFile, AFailedSaveKeepsTheOldFile)
{
    TempDir d;
    const std::string path = d / "m.cfg";
    ASSERT_TRUE(WriteModuleFile(Distinct(), path));
    const auto before = ReadAll(path);
    // Writes past 40 bytes fail as on a full disk, even for root.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, since an unprivileged process could
    // not raise it again.
    rlimit low = old;
    low.rlim_cur = 40;
    // SIGXFSZ ends the process by default; once ignored, it lets the write fail with EFBIG
    // instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &low);
    // A list of other values, so that an overwritten file would differ from the one saved before.
    FileResult r = WriteModuleFile(ModuleList{}, path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are both back before the checks, so later writes of this process are not
    // cut at 40 bytes.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r);
    EXPECT_EQ(ReadAll(path), before);
    // A single entry in the folder means that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(ModuleFile, DefaultNameIsThePlainCardNumber)
{
    EXPECT_EQ(ModuleFileName(0), "card_0_module.cfg");
    EXPECT_EQ(ModuleFileName(31), "card_31_module.cfg");
}

} // namespace
} // namespace quillon::config::test
