// The bus configuration file: its exact layout, loading of every table, short
// and missing files, and the defaults.
#include <memory>

#include "bus_config_test_support.h"

namespace quillon::config::test {
namespace {

// The two salts give table values that differ at every field and entry, so a test can tell what
// came from a file (salt 0) from what was already in the object (salt 7).
constexpr int kSaltA = 0;
constexpr int kSaltB = 7;

// The same salt gives equal objects, so a second call serves as the before-image of the first. On
// the heap, as one object holds 55 tables of 401 entries.
std::unique_ptr<BusConfig> Distinctly(int salt)
{
    auto c = std::make_unique<BusConfig>();
    FillDistinct(*c, salt);
    return c;
}

TEST(BusConfigFile, SavedFileHasTheFixedSize)
{
    TempDir dir;
    const auto config = std::make_unique<BusConfig>();
    ASSERT_TRUE(WriteBusConfig(*config, dir / "a.cfg"));
    // 400 records of 4238 bytes make 1695200, and the 14-byte trailer brings that to 1695214.
    EXPECT_EQ(fs::file_size(dir / "a.cfg"), 1695214u);
}

TEST(BusConfigFile, RoundTripRestoresEveryTableAndTheGlobals)
{
    TempDir dir;
    const auto saved = Distinctly(kSaltA);
    ASSERT_TRUE(WriteBusConfig(*saved, dir / "a.cfg"));

    const auto loaded = std::make_unique<BusConfig>();
    const FileResult result = ReadBusConfig(*loaded, dir / "a.cfg");
    ASSERT_TRUE(result) << result.error;

    // Entry 400 travels only inside the whole-table blocks.
    ExpectTables(*loaded, [&](const DocField &f, std::size_t e) {
        // Entries 0..399 have a record each. Entry 400 of a per-entry table has none, so it keeps
        // the 0 of the fresh object.
        return e < kSavedEntries || f.whole ? ValueAt(*saved, f, e) : 0.0;
    });
    ExpectGlobalsEqual(*loaded, *saved);
}

TEST(BusConfigFile, FieldsSitAtTheirOffsetsInEveryRecord)
{
    TempDir dir;
    const auto saved = Distinctly(kSaltA);
    ASSERT_TRUE(WriteBusConfig(*saved, dir / "a.cfg"));
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "a.cfg");
    ASSERT_EQ(bytes.size(), kBusConfigFileSize);

    // A wrong record size still passes at record 0 and shows from record 1 on.
    for (const std::size_t record : {0u, 1u, 200u, 399u}) {
        for (const DocField &f : DocumentedRecord()) {
            SCOPED_TRACE(testing::Message() << "record " << record << ", " << f.name);
            std::visit(
                [&](auto t) {
                    using T = typename std::remove_reference_t<decltype((*saved).*t)>::value_type;
                    const std::size_t base = record * kBusRecordSize + f.offset;
                    // A per-entry field holds one element, found in the table at the record's own
                    // number. A whole-table field repeats all 401 elements from index 0 in every
                    // record.
                    const std::size_t first = f.whole ? 0 : record;
                    const std::size_t count = f.whole ? kAxisTableSize : 1;
                    // Ties the documented size to the C++ element type, e.g. 802 = 401 * 2 for
                    // Circle2Angle. A failed ASSERT leaves only this lambda, so the remaining
                    // fields are still checked.
                    ASSERT_EQ(f.size, count * sizeof(T));
                    for (std::size_t n = 0; n < count; ++n)
                        ASSERT_EQ(LittleEndianAt<T>(bytes, base + n * sizeof(T)), ((*saved).*t)[first + n]) << n;
                },
                f.table);
        }
    }

    // Trailer, byte by byte: TaskTimeSelection -2, the checks 0x0102, -1,
    // 0x7F00, -32768, then the int32 test parameter 0x7A6B5C4D.
    const std::vector<std::uint8_t> trailer(bytes.begin() + kTrailerOffset, bytes.end());
    // These bytes hold for salt 0 only: FillDistinct moves the first, second and last of these
    // values by the salt.
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0x02, 0x01, 0xFF, 0xFF, 0x00,
                                                0x7F, 0x00, 0x80, 0x4D, 0x5C, 0x6B, 0x7A};
    EXPECT_EQ(trailer, expected);
}

// Each record carries its own copy of the whole tables; the last one wins.
TEST(BusConfigFile, WholeTablesComeFromTheLastRecord)
{
    TempDir dir;
    ASSERT_TRUE(WriteBusConfig(*Distinctly(kSaltA), dir / "a.cfg"));
    std::vector<std::uint8_t> bytes = ReadBytes(dir / "a.cfg");
    // Mark entry 400 of each whole-table copy with its record number + 1.
    for (std::size_t record = 0; record < kSavedEntries; ++record) {
        for (const DocField &f : DocumentedRecord()) {
            if (!f.whole)
                continue;
            const std::size_t width = f.size / kAxisTableSize;
            const std::size_t pos = record * kBusRecordSize + f.offset + 400 * width;
            // Runs from 1 to 400, which fits even the 2-byte table. Written low byte first, 400
            // becomes 0x90 0x01, with zeros after it in a 4-byte element.
            const std::size_t mark = record + 1;
            for (std::size_t k = 0; k < width; ++k)
                bytes[pos + k] = static_cast<std::uint8_t>(mark >> (8 * k));
        }
    }
    WriteBytes(dir / "a.cfg", bytes);

    const auto loaded = std::make_unique<BusConfig>();
    ASSERT_TRUE(ReadBusConfig(*loaded, dir / "a.cfg"));
    // Record 399 carries mark 400. Keeping the first copy instead would give 1.
    EXPECT_EQ(loaded->Circle2Angle[400], 400);
    EXPECT_EQ(loaded->Circle3CenterX[400], 400);
    EXPECT_EQ(loaded->Circle3CenterY[400], 400);
}

struct LengthCase {
    const char *name;
    std::size_t length; // bytes of a complete file kept; beyond its size, extra bytes appended
    friend void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name << " (" << c.length << " bytes)"; }
};

class ShortOrLongFile : public testing::TestWithParam<LengthCase> {};

// The length is not checked: fields the file lacks load as 0, entry 400 of the
// per-entry tables is never touched, and bytes past the layout are ignored.
TEST_P(ShortOrLongFile, LoadsWhatIsThereAndZeroesTheRest)
{
    const std::size_t length = GetParam().length;
    TempDir dir;
    const auto saved = Distinctly(kSaltA);
    ASSERT_TRUE(WriteBusConfig(*saved, dir / "a.cfg"));
    std::vector<std::uint8_t> bytes = ReadBytes(dir / "a.cfg");
    bytes.resize(length, 0xA5);
    WriteBytes(dir / "a.cfg", bytes);

    // Starts from non-zero tables, so a 0 found in them below must have been written by the read.
    const auto loaded = Distinctly(kSaltB);
    const auto before = Distinctly(kSaltB);
    ASSERT_TRUE(ReadBusConfig(*loaded, dir / "a.cfg"));

    const auto present = [&](std::size_t pos, std::size_t size) { return pos + size <= length; };
    ExpectTables(*loaded, [&](const DocField &f, std::size_t e) {
        if (!f.whole && e == 400)
            return ValueAt(*before, f, e);
        // Whole tables are judged by record 399 alone. With three records in the file, the copies
        // in records 0 to 2 are present, yet the tables end up 0 because the missing last copy
        // wins.
        const std::size_t record = f.whole ? kSavedEntries - 1 : e;
        return present(record * kBusRecordSize + f.offset, f.size) ? ValueAt(*saved, f, e) : 0.0;
    });
    EXPECT_EQ(loaded->TaskTimeSelection, present(kTrailerOffset, 2) ? saved->TaskTimeSelection : 0);
    // The checks lie at trailer offsets 2, 4, 6 and 8. With 6 bytes of trailer the first two load
    // and the other two become 0, as does the parameter at offset 10.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(loaded->MenuChecks[k], present(kTrailerOffset + 2 + 2 * k, 2) ? saved->MenuChecks[k] : 0) << k;
    EXPECT_EQ(loaded->MultiAxisTestParam12, present(kTrailerOffset + 10, 4) ? saved->MultiAxisTestParam12 : 0);
}

// Each cut falls on a field boundary. 926 ends record 2 right after its Circle2Angle copy. 4134
// ends record 399 right after its whole tables, so these load in full while HeliCenterX and the
// later fields of entry 399 become 0.
INSTANTIATE_TEST_SUITE_P(BusConfigFile, ShortOrLongFile,
                         testing::Values(LengthCase{"Empty", 0}, LengthCase{"ThreeRecords", 3 * kBusRecordSize},
                                         LengthCase{"EndsInsideARecord", 2 * kBusRecordSize + 926},
                                         LengthCase{"EndsAfterTheLastWholeTables", 399 * kBusRecordSize + 4134},
                                         LengthCase{"NoTrailer", kTrailerOffset},
                                         LengthCase{"HalfTheTrailer", kTrailerOffset + 6},
                                         LengthCase{"LongerThanTheLayout", kBusConfigFileSize + 100}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BusConfigFile, MissingFileIsCreatedEmptyAndLoadsAsZeros)
{
    TempDir dir;
    const auto loaded = Distinctly(kSaltB);
    // A missing file is treated like one of length 0, provided its folder exists; without the
    // folder the read fails, as the UnreadablePath cases show.
    const FileResult result = ReadBusConfig(*loaded, dir / "new.cfg");
    ASSERT_TRUE(result) << result.error;

    EXPECT_EQ(fs::file_size(dir / "new.cfg"), 0u);
    EXPECT_EQ(loaded->LineAccTime[0], 0.0);
    EXPECT_EQ(loaded->Circle3CenterY[400], 0);
    EXPECT_EQ(loaded->TaskTimeSelection, 0);
}

struct UnreadableCase {
    const char *name;
    const char *relPath;
    friend void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.relPath; }
};

class UnreadablePath : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadablePath, FailsAndLeavesTheConfigurationAlone)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    const auto loaded = Distinctly(kSaltB);
    const auto before = Distinctly(kSaltB);

    const FileResult result = ReadBusConfig(*loaded, dir / GetParam().relPath);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    ExpectTables(*loaded, [&](const DocField &f, std::size_t e) { return ValueAt(*before, f, e); });
    ExpectGlobalsEqual(*loaded, *before);
}

INSTANTIATE_TEST_SUITE_P(BusConfigFile, UnreadablePath,
                         testing::Values(UnreadableCase{"InAMissingFolder", "no/such/a.cfg"},
                                         UnreadableCase{"IsAFolder", "folder"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BusConfigDefaults, ResetSavedEntriesAndKeepEntry400AndMenuState)
{
    const auto config = Distinctly(kSaltA);
    const auto before = Distinctly(kSaltA);
    LoadBusDefaults(*config);

    ExpectTables(*config, [&](const DocField &f, std::size_t e) {
        // The defaults stop at entry 399 in the whole tables too, so entry 400 stays even where
        // loading a file would replace it.
        if (e == 400)
            return ValueAt(*before, f, e);
        // Held as std::string, because == on two const char pointers would compare addresses.
        const std::string name = f.name;
        // ExpectTables compares exactly, so the default has to be the double 0.1, not a float
        // widened to double.
        return name == "LineAccTime" || name == "LineDecTime" ? 0.1 : 0.0;
    });
    EXPECT_EQ(config->TaskTimeSelection, before->TaskTimeSelection);
    EXPECT_EQ(config->MenuChecks, before->MenuChecks);
    EXPECT_EQ(config->MultiAxisTestParam12, 0);
}

} // namespace
} // namespace quillon::config::test
