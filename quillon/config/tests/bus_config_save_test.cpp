// Saving the bus configuration: a failed save must never cost the user the
// file they had, and a good one replaces it in place.
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "bus_config_test_support.h"
#include "file_size_limit.h"

namespace quillon::config::test {
namespace {

// One way for a save to fail. prepare runs once a good bus.cfg exists and before the folder is
// recorded, so whatever it creates belongs to the state that must survive.
struct FailedSaveCase {
    const char *name;
    std::function<std::string(const TempDir &)> prepare; // returns the path to save to
    bool diskFull = false;
    // GoogleTest finds this through argument-dependent lookup and prints the case's name instead
    // of the object's raw bytes.
    friend void PrintTo(const FailedSaveCase &c, std::ostream *os) { *os << c.name; }
};

class FailedSave : public testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSave, LeavesEverythingAsItWas)
{
    TempDir dir;
    const auto previous = std::make_unique<BusConfig>();
    FillDistinct(*previous, 0);
    ASSERT_TRUE(WriteBusConfig(*previous, dir / "bus.cfg"));
    const std::string path = GetParam().prepare(dir);
    const auto before = Snapshot(dir.path());

    const auto edited = std::make_unique<BusConfig>();
    FillDistinct(*edited, 5);
    FileResult result;
    {
        // The pointer stays null unless the case asks for a full disk. The limit of 65 536 bytes
        // is far below the 1 695 214 a configuration needs, and the block ends it before the
        // folder is examined again.
        std::unique_ptr<FileSizeLimit> limit;
        if (GetParam().diskFull)
            limit = std::make_unique<FileSizeLimit>(64 * 1024);
        result = WriteBusConfig(*edited, path);
    }

    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(Snapshot(dir.path()), before) << "a file changed or a temporary was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    BusConfigSave, FailedSave,
    testing::Values(FailedSaveCase{"DiskFullWhileWriting", [](const TempDir &d) { return d / "bus.cfg"; }, true},
                    FailedSaveCase{"TargetIsAFolder",
                                   [](const TempDir &d) {
                                       // ReplaceFile gets as far as the rename here, since a plain
                                       // file cannot replace a directory, so the finished
                                       // temporary has to be removed. The file inside keeps the
                                       // folder from being empty.
                                       fs::create_directory(d / "taken");
                                       WriteBytes(d / "taken/inside.txt", {'x'});
                                       return d / "taken";
                                   }},
                    FailedSaveCase{"FolderMissing", [](const TempDir &d) { return d / "no/such/bus.cfg"; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BusConfigSave, ReplacesTheFileAndKeepsItsPermissions)
{
    TempDir dir;
    const auto first = std::make_unique<BusConfig>();
    const auto second = std::make_unique<BusConfig>();
    FillDistinct(*second, 3);
    ASSERT_TRUE(WriteBusConfig(*first, dir / "bus.cfg"));
    // Under the common umask 022 a new file would get 0644, so finding 0640 after the second save
    // shows that the mode was carried over.
    fs::permissions(dir / "bus.cfg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const FileResult result = WriteBusConfig(*second, dir / "bus.cfg");
    ASSERT_TRUE(result) << result.error;

    const auto loaded = std::make_unique<BusConfig>();
    ASSERT_TRUE(ReadBusConfig(*loaded, dir / "bus.cfg"));
    // Entry 399 belongs to the last record and MultiAxisTestParam12 to the trailer, so a file cut
    // short would show up here.
    EXPECT_EQ(loaded->RLineParam[399], second->RLineParam[399]);
    EXPECT_EQ(loaded->MultiAxisTestParam12, second->MultiAxisTestParam12);
    EXPECT_EQ(fs::status(dir / "bus.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Snapshot(dir.path()).size(), 1u) << "a temporary was left behind";
}

// The automatic files have no folder part: they go to the working directory.
TEST(BusConfigSave, AutoSaveFileLandsInTheWorkingDirectory)
{
    TempDir dir;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    const auto config = std::make_unique<BusConfig>();
    FillDistinct(*config, 1);
    const FileResult saved = WriteBusConfig(*config, BusAutoSavePath(3));
    const auto loaded = std::make_unique<BusConfig>();
    const FileResult read = ReadBusConfig(*loaded, BusAutoSavePath(3));
    // The working directory is shared by the whole process. It is restored before any ASSERT,
    // because a failing one returns at once and would leave later tests running in this folder.
    fs::current_path(cwd);

    ASSERT_TRUE(saved) << saved.error;
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(fs::file_size(dir / "auto_save3.cfg"), kBusConfigFileSize);
    EXPECT_EQ(loaded->HeliPitch[0], config->HeliPitch[0]);
}

} // namespace
} // namespace quillon::config::test
