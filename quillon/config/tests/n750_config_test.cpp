// The second-card configuration file: its exact byte layout (from a layout
// written out here, independently of the code's own table), loading, files
// of the wrong length, and saves that fail or replace a longer file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

#include "bus_config_test_support.h"
#include "config/n750_config.h"
#include "file_size_limit.h"

namespace quillon::config::test {
namespace {

using C = N750Config;

// The interrupt records of a test, owned here.
struct Ints {
    N750IntTable status{}, count{}, events{};
    // All three tables have the same type, so a swapped order would compile and show only as wrong
    // values. A load writes through the result into this object, which must outlive it.
    N750IntRecords refs() { return {status, count, events}; }
};

enum class Width { I16, I32, F64 };

// One documented field: its record group, offset, width and where it lives.
struct Doc {
    const char *name;
    int group; // 1 axis records, 2 card records, 3 state records
    std::size_t offset;
    Width width;
    // Values pass through double in both directions. It holds every int16 and int32 exactly, so
    // one signature serves all three widths.
    std::function<void(C &, Ints &, std::size_t, double)> set;
    std::function<double(const C &, const Ints &, std::size_t)> get;
};

// Builds the entry for a table of N750Config. The field's name becomes both the text in failure
// messages and the member accessed, so the two cannot drift apart. The index e is an axis in
// groups 1 and 3 and a card in group 2.
#define TABLE(g, name, off, w)                                                                                                                      \
    Doc                                                                                                                                             \
    {                                                                                                                                               \
#name, g, off, Width::w, [](C &c, Ints &, std::size_t e, double v) { c.name[e] = static_cast<std::remove_reference_t<decltype(c.name[e])>>(v); }, \
        [](const C &c, const Ints &, std::size_t e) { return static_cast<double>(c.name[e]); } \
    }
#define INTREC(name, member, off)                                                                                      \
    Doc                                                                                                                \
    {                                                                                                                  \
        name, 3, off, Width::I32,                                                                                      \
            [](C &, Ints &i, std::size_t e, double v) { i.member[e] = static_cast<std::int32_t>(v); },                 \
            [](const C &, const Ints &i, std::size_t e) { return static_cast<double>(i.member[e].load()); }            \
    }

// The position in this list is the field number that Distinct turns into values, so Fill,
// ExpectedBytes and ExpectAll all depend on its order. Inserting a field moves every later number,
// including 24, 54 and 63, which the load test spells out.
const std::vector<Doc> &Layout()
{
    static const std::vector<Doc> docs = {
        TABLE(1, N750AlmLogic, 0, I16),        TABLE(1, N750AlmMode, 2, I16),
        TABLE(1, N750InpLogic, 4, I16),        TABLE(1, N750InpEnable, 6, I16),
        TABLE(1, N750ElLogic, 8, I16),         TABLE(1, N750OrgLogic, 10, I16),
        TABLE(1, N750EzLogic, 12, I16),        TABLE(1, N750LtcLogic, 14, I16),
        TABLE(1, N750LtcSource, 16, I16),      TABLE(1, N750ErcWidth, 18, I16),
        TABLE(1, N750SdLogic, 20, I16),        TABLE(1, N750SdEnable, 22, I16),
        TABLE(1, N750SdMode, 24, I16),         TABLE(1, N750PulseOutWidth, 26, I16),
        TABLE(1, N750PulseOutMode, 28, I16),   TABLE(1, N750FeedbackSource, 30, I16),
        TABLE(1, N750PulseInMode, 32, I16),    TABLE(1, N750PulseInDir, 34, I16),
        TABLE(1, N750PulseOutFast, 36, I16),   TABLE(1, N750MoveRatio, 38, F64),
        TABLE(1, N750HomeOffset, 46, I32),     TABLE(1, N750HomeMode, 50, I16),
        TABLE(1, N750CamA, 52, I16),           TABLE(1, N750CamB, 54, I16),
        TABLE(1, N750IntFactor, 56, I32),

        TABLE(2, N750CmpChannel, 0, I16),      TABLE(2, N750CmpSourceAxis, 2, I16),
        TABLE(2, N750CmpOutput, 4, I16),       TABLE(2, N750CmpPulseWidth, 6, I16),
        TABLE(2, N750CmpValue1, 8, I32),       TABLE(2, N750CmpValue2, 12, I32),
        TABLE(2, N750CmpValue3, 16, I32),      TABLE(2, N750StartSpeed, 20, I32),
        TABLE(2, N750MaxSpeed, 24, I32),       TABLE(2, N750AccTime, 28, F64),
        TABLE(2, N750DecTime, 36, F64),        TABLE(2, N750Line2X, 44, I32),
        TABLE(2, N750Line2Y, 48, I32),         TABLE(2, N750Line3X, 52, I32),
        TABLE(2, N750Line3Y, 56, I32),         TABLE(2, N750Line3Z, 60, I32),
        TABLE(2, N750ArcAngle, 64, F64),       TABLE(2, N750ArcCenterX, 72, I32),
        TABLE(2, N750ArcCenterY, 76, I32),     TABLE(2, N750ArcEndX, 80, I32),
        TABLE(2, N750ArcEndY, 84, I32),        TABLE(2, N750Arc3Dir, 88, I32),
        TABLE(2, N750HeliCenterX, 92, I32),    TABLE(2, N750HeliCenterY, 96, I32),
        TABLE(2, N750HeliDepth, 100, I32),     TABLE(2, N750HeliPitch, 104, I32),
        TABLE(2, N750HeliDir, 108, I32),       TABLE(2, N750CardSpare1, 112, I16),
        TABLE(2, N750CardSpare2, 114, I16),    TABLE(2, N750CardSpare3, 116, I16),

        TABLE(3, N750AxisDistance, 0, I32),    TABLE(3, N750ServoOn, 4, I16),
        TABLE(3, N750RalmOn, 6, I16),          TABLE(3, N750ErcOut, 8, I16),
        TABLE(3, N750InterfaceCheck, 10, I16), INTREC("AxisIntStatus", status, 12),
        INTREC("AxisIntCount", count, 16),     INTREC("AxisIntEvents", events, 20),
        TABLE(3, N750HomeStopMode, 24, I16),
    };
    return docs;
}

// Groups count from 1, so index 0 is a filler. 64 axis records of 60 bytes come first, then 16
// card records of 118 from byte 3840, then 64 state records of 26 from byte 5728, ending at 7392.
constexpr std::size_t kGroupBase[] = {0, 0, 64 * 60, 64 * 60 + 16 * 118};
// Each size is the end of the group's last field: 56 + 4, 116 + 2 and 24 + 2, with no padding
// between records.
constexpr std::size_t kRecordSize[] = {0, 60, 118, 26};
constexpr std::size_t kEntries[] = {0, 64, 16, 64};

// A value unique to (field, entry), negative for every other field, exact in
// every width.
double Distinct(std::size_t field, std::size_t entry, Width w, int salt)
{
    const double sign = field % 2 ? -1.0 : 1.0;
    // The salt shifts the field's factor. Up to 127 the values fit both integer types; 64 fields
    // with salts up to 9 reach 73.
    const double f = static_cast<double>(field + 1 + static_cast<std::size_t>(salt));
    const double e = static_cast<double>(entry);
    switch (w) {
    case Width::I16:
        // Field factor in the high byte, entry in the low byte: field 1, entry 2, salt 0 gives -(2
        // * 256 + 2) = -514.
        return sign * (f * 256 + e);
    case Width::I32:
        // 65793 is 0x010101, so before the sign is applied the entry enters each of the three
        // lower bytes and the field factor fills the top one; a reversed byte order shows.
        return sign * (f * 16777216 + e * 65793 + 90);
    case Width::F64:
        break;
    }
    // Quarters and sixty-fourths are exact in binary, so these doubles are not rounded and can be
    // compared for equality.
    return sign * (f + e / 64.0 + 0.25);
}

void Fill(C &c, Ints &ints, int salt)
{
    const auto &docs = Layout();
    for (std::size_t k = 0; k < docs.size(); ++k)
        for (std::size_t e = 0; e < kEntries[docs[k].group]; ++e)
            docs[k].set(c, ints, e, Distinct(k, e, docs[k].width, salt));
}

// The file as the layout documents it, for values filled with `salt`.
std::vector<std::uint8_t> ExpectedBytes(int salt)
{
    // The 0xEE background would remain in a byte that no field covers; LayoutCoversEveryByteOnce
    // checks that there is none.
    std::vector<std::uint8_t> bytes(7392, 0xEE);
    const auto &docs = Layout();
    for (std::size_t k = 0; k < docs.size(); ++k) {
        const Doc &d = docs[k];
        for (std::size_t e = 0; e < kEntries[d.group]; ++e) {
            const double v = Distinct(k, e, d.width, salt);
            std::uint64_t bits = 0;
            std::size_t n = 0;
            switch (d.width) {
            case Width::I16:
                // The signed cast comes first, because converting a negative double straight to an
                // unsigned type is undefined. This way -514 becomes 0xFDFE, stored as FE FD.
                bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), n = 2;
                break;
            case Width::I32:
                bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), n = 4;
                break;
            case Width::F64:
                bits = std::bit_cast<std::uint64_t>(v), n = 8;
                break;
            }
            // For N750AccTime of card 3 this is 3840 + 3 * 118 + 28 = 4222.
            const std::size_t at = kGroupBase[d.group] + e * kRecordSize[d.group] + d.offset;
            for (std::size_t b = 0; b < n; ++b)
                bytes[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
    }
    return bytes;
}

// Every field of every entry equals the value `expected` gives.
void ExpectAll(const C &c, const Ints &ints, const std::function<double(std::size_t, std::size_t, Width)> &expected)
{
    // The first mismatch ends this function but not the calling test, which goes on with its next
    // statement.
    const auto &docs = Layout();
    for (std::size_t k = 0; k < docs.size(); ++k)
        for (std::size_t e = 0; e < kEntries[docs[k].group]; ++e)
            ASSERT_EQ(docs[k].get(c, ints, e), expected(k, e, docs[k].width)) << docs[k].name << "[" << e << "]";
}

void ExpectFilled(const C &c, const Ints &ints, int salt)
{
    ExpectAll(c, ints, [salt](std::size_t k, std::size_t e, Width w) { return Distinct(k, e, w, salt); });
}

TEST(N750ConfigFile, LayoutCoversEveryByteOnce)
{
    // Counts how often each byte is claimed. A gap leaves 0 and an overlap gives 2 or more, so
    // either one brings the number of ones below 7392.
    std::vector<int> covered(7392, 0);
    for (const Doc &d : Layout())
        for (std::size_t e = 0; e < kEntries[d.group]; ++e) {
            const std::size_t n = d.width == Width::I16 ? 2 : d.width == Width::I32 ? 4 : 8;
            for (std::size_t b = 0; b < n; ++b)
                ++covered[kGroupBase[d.group] + e * kRecordSize[d.group] + d.offset + b];
        }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), 7392);
    EXPECT_EQ(kN750ConfigFileSize, 7392u);
}

TEST(N750ConfigFile, EveryFieldSitsAtItsOffsetByteForByte)
{
    TempDir dir;
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 0);
    ASSERT_TRUE(SaveN750File(*c, ints.refs(), dir / "n.cfg"));
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "n.cfg");
    ASSERT_EQ(bytes.size(), 7392u);
    // Built from the layout alone, without SaveN750File. An offset that is wrong in both saving
    // and loading therefore shows, which a round trip would miss.
    const std::vector<std::uint8_t> expected = ExpectedBytes(0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(N750ConfigFile, LoadingRestoresEveryEntryUpToTheLastAxisAndCard)
{
    TempDir dir;
    WriteBytes(dir / "n.cfg", ExpectedBytes(3));
    auto c = std::make_unique<C>();
    Ints ints;
    ASSERT_EQ(ReadN750File(*c, ints.refs(), dir / "n.cfg"), N750Load::Ok);
    ExpectFilled(*c, ints, 3);
    // The last entries of each group, spelled out.
    EXPECT_EQ(c->N750IntFactor[63], static_cast<std::int32_t>(Distinct(24, 63, Width::I32, 3)));
    // 54 is the field's position in Layout: (54 + 1 + 3) * 256 + 15 = 14863.
    EXPECT_EQ(c->N750CardSpare3[15], static_cast<std::int16_t>(Distinct(54, 15, Width::I16, 3)));
    // Position 63 is odd, hence the negative value: -(67 * 256 + 63) = -17215.
    EXPECT_EQ(c->N750HomeStopMode[63], static_cast<std::int16_t>(Distinct(63, 63, Width::I16, 3)));
}

TEST(N750ConfigFile, DefaultsAreHeldFromTheStartAndRestored)
{
    auto fresh = std::make_unique<C>();
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 1);
    SetN750Defaults(*c, ints.refs());
    const auto &docs = Layout();
    auto defaultOf = [&](std::size_t k) {
        const std::string n = docs[k].name;
        if (n == "N750PulseOutFast" || n == "N750MoveRatio" || n == "N750CamA" || n == "N750CamB")
            return 1.0;
        if (n == "N750AccTime" || n == "N750DecTime")
            return 0.1;
        return 0.0;
    };
    ExpectAll(*c, ints, [&](std::size_t k, std::size_t, Width) { return defaultOf(k); });
    Ints none;
    // A newly constructed object must already hold the defaults, without a call to
    // SetN750Defaults. The untouched Ints supplies the zeros for the interrupt records, which
    // N750Config does not contain.
    ExpectAll(*fresh, none, [&](std::size_t k, std::size_t, Width) { return defaultOf(k); });
}

struct LengthCase {
    const char *name;
    std::size_t size;
};

class WrongLength : public testing::TestWithParam<LengthCase> {};

TEST_P(WrongLength, IsRefusedAndChangesNothing)
{
    TempDir dir;
    std::vector<std::uint8_t> bytes = ExpectedBytes(0);
    bytes.resize(GetParam().size, 0x11);
    WriteBytes(dir / "n.cfg", bytes);
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 7);
    EXPECT_EQ(ReadN750File(*c, ints.refs(), dir / "n.cfg"), N750Load::WrongLength);
    // The file was built with salt 0 and the memory filled with salt 7, so even one field loaded
    // before the length was refused would differ here.
    ExpectFilled(*c, ints, 7);
}

// The bus configuration zero-fills short files and ignores extra bytes; here a single byte too few
// or too many is refused.
INSTANTIATE_TEST_SUITE_P(N750ConfigFile, WrongLength,
                         testing::Values(LengthCase{"OneShort", 7391}, LengthCase{"OneLong", 7393},
                                         LengthCase{"Empty", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(N750ConfigFile, AMissingFileIsRefusedAsEmpty)
{
    TempDir dir;
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 2);
    // A missing file counts as one of length 0, hence WrongLength. The next test gets ReadError
    // because the folder itself does not exist.
    EXPECT_EQ(ReadN750File(*c, ints.refs(), dir / "new.cfg"), N750Load::WrongLength);
    ExpectFilled(*c, ints, 2);
}

TEST(N750ConfigFile, AnUnreadablePathIsAReadErrorAndChangesNothing)
{
    TempDir dir;
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 2);
    EXPECT_EQ(ReadN750File(*c, ints.refs(), dir / "no/such/n.cfg"), N750Load::ReadError);
    ExpectFilled(*c, ints, 2);
}

TEST(N750ConfigFile, ASaveOverALongerFileLeavesAFileThatLoads)
{
    TempDir dir;
    WriteBytes(dir / "bus.cfg", std::vector<std::uint8_t>(100000, 0x42)); // a bus configuration, say
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 4);
    ASSERT_TRUE(SaveN750File(*c, ints.refs(), dir / "bus.cfg"));
    // The old tail must be gone: with bytes left over from the longer file, the next load would
    // refuse it for its length.
    EXPECT_EQ(fs::file_size(dir / "bus.cfg"), 7392u);

    auto loaded = std::make_unique<C>();
    Ints back;
    ASSERT_EQ(ReadN750File(*loaded, back.refs(), dir / "bus.cfg"), N750Load::Ok);
    ExpectFilled(*loaded, back, 4);
}

TEST(N750ConfigFile, AFailedSaveKeepsThePreviousFile)
{
    TempDir dir;
    auto c = std::make_unique<C>();
    Ints ints;
    Fill(*c, ints, 0);
    ASSERT_TRUE(SaveN750File(*c, ints.refs(), dir / "n.cfg"));
    const auto before = Snapshot(dir.path());

    Fill(*c, ints, 9);
    FileResult result;
    {
        // The block lifts the limit before the checks run. 4096 bytes reach past the axis records
        // into the card records, so the save fails with part of the data still to come.
        FileSizeLimit limit(4096); // the disk fills half-way through the file
        result = SaveN750File(*c, ints.refs(), dir / "n.cfg");
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(Snapshot(dir.path()), before) << "the file changed or a temporary was left behind";
}

TEST(N750ConfigFile, AutoSaveFileLandsInTheWorkingDirectory)
{
    // A bare name with no folder, so opening it resolves against the working directory.
    EXPECT_EQ(N750AutoSavePath(), "auto_save_N750.cfg");
}

} // namespace
} // namespace quillon::config::test
