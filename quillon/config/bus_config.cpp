#include "bus_config.h"

#include <algorithm>
#include <span>
#include <variant>
#include <vector>

#include "le_bytes.h"

namespace quillon::config {
namespace {

using TableRef = std::variant<AxisTable<std::int16_t> BusConfig::*, AxisTable<std::int32_t> BusConfig::*,
                              AxisTable<double> BusConfig::*>;

// One field of a record: entry i of a table, or (whole) all 401 entries.
struct Field {
    std::size_t offset;
    std::size_t size;
    TableRef table;
    bool whole = false;
};

constexpr bool kWhole = true;

// The element type of the table a TableRef points to.
template <typename Ptr> struct ElementOf;
template <typename T> struct ElementOf<AxisTable<T> BusConfig::*> {
    using type = T;
};
template <typename Ptr> using ElementOfT = typename ElementOf<Ptr>::type;

// Record i of the file, i = 0..399. The three whole tables are repeated,
// identical, in every record; that is how the file has always been laid out.
constexpr Field kRecord[] = {
    {0, 4, &BusConfig::PtpDistance},
    {4, 4, &BusConfig::PtpStartSpeed},
    {8, 4, &BusConfig::PtpMaxSpeed},
    {12, 8, &BusConfig::PtpAccTime},
    {20, 8, &BusConfig::PtpDecTime},
    {28, 2, &BusConfig::PtpMode},
    {30, 2, &BusConfig::TorqueValue},
    {32, 2, &BusConfig::TorqueSlope},
    {34, 4, &BusConfig::LineDistX},
    {38, 4, &BusConfig::LineDistY},
    {42, 4, &BusConfig::LineDistZ},
    {46, 4, &BusConfig::LineStartSpeed},
    {50, 4, &BusConfig::LineMaxSpeed},
    {54, 8, &BusConfig::LineAccTime},
    {62, 8, &BusConfig::LineDecTime},
    {70, 4, &BusConfig::CircleCenterX},
    {74, 4, &BusConfig::CircleCenterY},
    {78, 4, &BusConfig::ArcStartSpeed},
    {82, 4, &BusConfig::ArcMaxSpeed},
    {86, 8, &BusConfig::ArcAccTime},
    {94, 8, &BusConfig::ArcDecTime},
    {102, 4, &BusConfig::CircleAngle},
    {106, 4, &BusConfig::Circle2EndX},
    {110, 4, &BusConfig::Circle2EndY},
    {114, 4, &BusConfig::Circle3EndX},
    {118, 4, &BusConfig::Circle3EndY},
    {122, 2, &BusConfig::Circle3Dir},
    {124, 802, &BusConfig::Circle2Angle, kWhole},
    {926, 1604, &BusConfig::Circle3CenterX, kWhole},
    {2530, 1604, &BusConfig::Circle3CenterY, kWhole},
    {4134, 4, &BusConfig::HeliCenterX},
    {4138, 4, &BusConfig::HeliCenterY},
    {4142, 4, &BusConfig::HeliDepth},
    {4146, 4, &BusConfig::HeliPitch},
    {4150, 2, &BusConfig::HeliDir},
    {4152, 4, &BusConfig::HeliStartSpeed},
    {4156, 4, &BusConfig::HeliMaxSpeed},
    {4160, 8, &BusConfig::HeliAccTime},
    {4168, 8, &BusConfig::HeliDecTime},
    {4176, 4, &BusConfig::SpiralCenterX},
    {4180, 4, &BusConfig::SpiralCenterY},
    {4184, 4, &BusConfig::SpiralInterval},
    {4188, 4, &BusConfig::SpiralAngle},
    {4192, 4, &BusConfig::Spiral2EndX},
    {4196, 4, &BusConfig::Spiral2EndY},
    {4200, 2, &BusConfig::SpiralSpare},
    {4202, 2, &BusConfig::Spiral2Circles},
    {4204, 4, &BusConfig::RLinePos1X},
    {4208, 4, &BusConfig::RLinePos1Y},
    {4212, 4, &BusConfig::RLinePos1Z},
    {4216, 4, &BusConfig::RLinePos2X},
    {4220, 4, &BusConfig::RLinePos2Y},
    {4224, 4, &BusConfig::RLinePos2Z},
    {4228, 2, &BusConfig::RLineMode},
    {4230, 8, &BusConfig::RLineParam},
};

// The offsets and sizes above are written out for the reader; the code only
// relies on the order. Check at compile time that they agree with the types
// and leave no gap, so the table cannot drift from what is serialized.
constexpr bool LayoutIsConsistent()
{
    std::size_t next = 0;
    for (const Field &f : kRecord) {
        const std::size_t width = std::visit([](auto t) { return sizeof(ElementOfT<decltype(t)>); }, f.table);
        if (f.offset != next || f.size != width * (f.whole ? kAxisTableSize : 1))
            return false;
        next += f.size;
    }
    return next == kBusRecordSize;
}
static_assert(LayoutIsConsistent(), "record layout: offsets and sizes must follow the field types without gaps");

std::vector<std::uint8_t> Encode(const BusConfig &config)
{
    LeWriter out(kBusConfigFileSize);
    for (std::size_t i = 0; i < kSavedEntries; ++i) {
        for (const Field &f : kRecord) {
            std::visit(
                [&](auto t) {
                    const auto &table = config.*t;
                    if (f.whole)
                        std::ranges::for_each(table, [&](auto v) { out.Put(v); });
                    else
                        out.Put(table[i]);
                },
                f.table);
        }
    }
    out.Put(config.TaskTimeSelection);
    std::ranges::for_each(config.MenuChecks, [&](auto v) { out.Put(v); });
    out.Put(config.MultiAxisTestParam12);
    return out.Take();
}

// Loads record by record, as the file has always been read: each record's
// copy of a whole table replaces the table, so the last record's copy stays.
void Decode(BusConfig &config, std::span<const std::uint8_t> bytes)
{
    LeReader in(bytes);
    for (std::size_t i = 0; i < kSavedEntries; ++i) {
        for (const Field &f : kRecord) {
            std::visit(
                [&](auto t) {
                    auto &table = config.*t;
                    using T = ElementOfT<decltype(t)>;
                    if (f.whole)
                        std::ranges::generate(table, [&] { return in.Get<T>(); });
                    else
                        table[i] = in.Get<T>();
                },
                f.table);
        }
    }
    config.TaskTimeSelection = in.Get<std::int16_t>();
    std::ranges::generate(config.MenuChecks, [&] { return in.Get<std::int16_t>(); });
    config.MultiAxisTestParam12 = in.Get<std::int32_t>();
}

} // namespace

void LoadBusDefaults(BusConfig &config)
{
    for (const Field &f : kRecord)
        std::visit([&](auto t) { std::fill_n((config.*t).begin(), kSavedEntries, 0); }, f.table);
    std::fill_n(config.LineAccTime.begin(), kSavedEntries, 0.1);
    std::fill_n(config.LineDecTime.begin(), kSavedEntries, 0.1);
    config.MultiAxisTestParam12 = 0;
}

FileResult WriteBusConfig(const BusConfig &config, const std::string &path)
{
    return ReplaceFile(path, Encode(config));
}

FileResult ReadBusConfig(BusConfig &config, const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    // A bus configuration loaded from a new path leaves that file there, empty.
    FileResult result = CreateIfMissing(path);
    if (result)
        result = ReadFileHead(path, kBusConfigFileSize, bytes);
    if (result)
        Decode(config, bytes);
    return result;
}

std::string BusAutoSavePath(int cardNo)
{
    return WorkingDirFile("auto_save" + std::to_string(cardNo) + ".cfg");
}

} // namespace quillon::config
