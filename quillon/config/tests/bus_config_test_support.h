// Shared by the bus configuration tests: a scratch folder, the record layout
// as the file format documents it (written out independently of the code's
// own table, so a wrong order or offset there is caught), distinct fill
// values and comparison helpers.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "config/bus_config.h"

namespace quillon::config::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "quillon-config-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const fs::path &path() const { return path_; }
    std::string operator/(const std::string &name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

using TableRef = std::variant<AxisTable<std::int16_t> BusConfig::*, AxisTable<std::int32_t> BusConfig::*,
                              AxisTable<double> BusConfig::*>;

struct DocField {
    std::size_t offset; // within the record
    std::size_t size;
    TableRef table;
    bool whole; // the whole table, entries 0..400
    const char *name;
};

inline DocField MakeField(std::size_t offset, std::size_t size, TableRef table, bool whole, const char *name)
{
    return {offset, size, table, whole, name};
}
#define QF(offset, size, name) MakeField(offset, size, &BusConfig::name, false, #name)
#define QW(offset, size, name) MakeField(offset, size, &BusConfig::name, true, #name)
inline const std::vector<DocField> &DocumentedRecord()
{
    static const std::vector<DocField> fields = {
        QF(0, 4, PtpDistance),      QF(4, 4, PtpStartSpeed),       QF(8, 4, PtpMaxSpeed),
        QF(12, 8, PtpAccTime),      QF(20, 8, PtpDecTime),         QF(28, 2, PtpMode),
        QF(30, 2, TorqueValue),     QF(32, 2, TorqueSlope),        QF(34, 4, LineDistX),
        QF(38, 4, LineDistY),       QF(42, 4, LineDistZ),          QF(46, 4, LineStartSpeed),
        QF(50, 4, LineMaxSpeed),    QF(54, 8, LineAccTime),        QF(62, 8, LineDecTime),
        QF(70, 4, CircleCenterX),   QF(74, 4, CircleCenterY),      QF(78, 4, ArcStartSpeed),
        QF(82, 4, ArcMaxSpeed),     QF(86, 8, ArcAccTime),         QF(94, 8, ArcDecTime),
        QF(102, 4, CircleAngle),    QF(106, 4, Circle2EndX),       QF(110, 4, Circle2EndY),
        QF(114, 4, Circle3EndX),    QF(118, 4, Circle3EndY),       QF(122, 2, Circle3Dir),
        QW(124, 802, Circle2Angle), QW(926, 1604, Circle3CenterX), QW(2530, 1604, Circle3CenterY),
        QF(4134, 4, HeliCenterX),   QF(4138, 4, HeliCenterY),      QF(4142, 4, HeliDepth),
        QF(4146, 4, HeliPitch),     QF(4150, 2, HeliDir),          QF(4152, 4, HeliStartSpeed),
        QF(4156, 4, HeliMaxSpeed),  QF(4160, 8, HeliAccTime),      QF(4168, 8, HeliDecTime),
        QF(4176, 4, SpiralCenterX), QF(4180, 4, SpiralCenterY),    QF(4184, 4, SpiralInterval),
        QF(4188, 4, SpiralAngle),   QF(4192, 4, Spiral2EndX),      QF(4196, 4, Spiral2EndY),
        QF(4200, 2, SpiralSpare),   QF(4202, 2, Spiral2Circles),   QF(4204, 4, RLinePos1X),
        QF(4208, 4, RLinePos1Y),    QF(4212, 4, RLinePos1Z),       QF(4216, 4, RLinePos2X),
        QF(4220, 4, RLinePos2Y),    QF(4224, 4, RLinePos2Z),       QF(4228, 2, RLineMode),
        QF(4230, 8, RLineParam),
    };
    return fields;
}
#undef QF
#undef QW

constexpr std::size_t kTrailerOffset = 1695200;

// A value unique to (field k, entry e, salt), negative for odd k and with
// every byte of the type in use, so swapped fields, truncated widths and lost
// signs all show. Every value is exact as a double.
template <typename T> T Distinct(std::size_t k, std::size_t e, int salt)
{
    const auto n = static_cast<std::int32_t>(k * kAxisTableSize + e + 1) + salt;
    const std::int32_t sign = k % 2 ? -1 : 1;
    if constexpr (std::is_same_v<T, std::int16_t>)
        return static_cast<T>(sign * n);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return sign * n * 65537;
    else
        return sign * (n + 0.375);
}

inline void FillDistinct(BusConfig &c, int salt)
{
    const auto &fields = DocumentedRecord();
    for (std::size_t k = 0; k < fields.size(); ++k)
        std::visit(
            [&](auto t) {
                auto &table = c.*t;
                for (std::size_t e = 0; e < table.size(); ++e)
                    table[e] = Distinct<typename std::remove_reference_t<decltype(table)>::value_type>(k, e, salt);
            },
            fields[k].table);
    c.TaskTimeSelection = static_cast<std::int16_t>(-2 - salt);
    c.MenuChecks = {static_cast<std::int16_t>(0x0102 + salt), -1, 0x7F00, -32768};
    c.MultiAxisTestParam12 = 0x7A6B5C4D - salt;
}

inline double ValueAt(const BusConfig &c, const DocField &f, std::size_t e)
{
    return std::visit([&](auto t) { return static_cast<double>((c.*t)[e]); }, f.table);
}

// Compares every entry 0..400 of every table with expected(field, entry),
// reporting the first mismatch of each table.
template <typename Expected> void ExpectTables(const BusConfig &actual, Expected expected)
{
    for (const DocField &f : DocumentedRecord()) {
        for (std::size_t e = 0; e < kAxisTableSize; ++e) {
            const double want = expected(f, e);
            const double got = ValueAt(actual, f, e);
            if (got != want) {
                ADD_FAILURE() << f.name << "[" << e << "] is " << got << ", expected " << want;
                break;
            }
        }
    }
}

inline void ExpectGlobalsEqual(const BusConfig &actual, const BusConfig &expected)
{
    EXPECT_EQ(actual.TaskTimeSelection, expected.TaskTimeSelection);
    EXPECT_EQ(actual.MenuChecks, expected.MenuChecks);
    EXPECT_EQ(actual.MultiAxisTestParam12, expected.MultiAxisTestParam12);
}

inline std::vector<std::uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian value of the given width at pos, read back independently of
// the code under test.
template <typename T> T LittleEndianAt(const std::vector<std::uint8_t> &bytes, std::size_t pos)
{
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k)
        bits |= std::uint64_t{bytes.at(pos + k)} << (8 * k);
    if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(bits);
    else
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

// Every file and folder below dir with its contents, to show that a failed
// save changed nothing and left no temporary behind.
inline std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path &dir)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(entry.path(), dir).string();
        files[rel] = entry.is_directory() ? std::vector<std::uint8_t>{'/'} : ReadBytes(entry.path().string());
    }
    return files;
}

} // namespace quillon::config::test
