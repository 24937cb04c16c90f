/*
 * Maps three kinds of fixed-size record onto the configuration tables and uses that one mapping
 * for zeroing, saving and loading. A record is a list of fields, each holding a member pointer or
 * an interrupt-record tag, and PutRecord and GetRecord walk the list for one entry index at a
 * time. The byte stream carries no positions or tags, so decoding has to take the axis, card and
 * state blocks in the order encoding wrote them. The interrupt records are atomics outside the
 * configuration, so a load stages them as plain integers and stores them last.
 */
#include "n750_config.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "le_bytes.h"

namespace quillon::config {
namespace {

using C = N750Config;

// Which interrupt record a state-record field is.
enum class IntRecord { Status, Count, Events };

using FieldRef = std::variant<N750AxisTable<std::int16_t> C::*, N750AxisTable<std::int32_t> C::*,
                              N750AxisTable<double> C::*, N750CardTable<std::int16_t> C::*,
                              N750CardTable<std::int32_t> C::*, N750CardTable<double> C::*, IntRecord>;

// The alternative held by ref picks the table and, through its type, the width in the file.
// Changing a table's element type therefore changes the format, and Consistent rejects the record
// until the numbers here are updated.
struct Field {
    std::size_t offset;
    std::size_t size;
    FieldRef ref;
};

// Axis record (entries 0..63).
constexpr Field kAxisRecord[] = {
    {0, 2, &C::N750AlmLogic},        {2, 2, &C::N750AlmMode},        {4, 2, &C::N750InpLogic},
    {6, 2, &C::N750InpEnable},       {8, 2, &C::N750ElLogic},        {10, 2, &C::N750OrgLogic},
    {12, 2, &C::N750EzLogic},        {14, 2, &C::N750LtcLogic},      {16, 2, &C::N750LtcSource},
    {18, 2, &C::N750ErcWidth},       {20, 2, &C::N750SdLogic},       {22, 2, &C::N750SdEnable},
    {24, 2, &C::N750SdMode},         {26, 2, &C::N750PulseOutWidth}, {28, 2, &C::N750PulseOutMode},
    {30, 2, &C::N750FeedbackSource}, {32, 2, &C::N750PulseInMode},   {34, 2, &C::N750PulseInDir},
    {36, 2, &C::N750PulseOutFast},   {38, 8, &C::N750MoveRatio},     {46, 4, &C::N750HomeOffset},
    {50, 2, &C::N750HomeMode},       {52, 2, &C::N750CamA},          {54, 2, &C::N750CamB},
    {56, 4, &C::N750IntFactor},
};

// Card record (entries 0..15).
constexpr Field kCardRecord[] = {
    {0, 2, &C::N750CmpChannel},    {2, 2, &C::N750CmpSourceAxis}, {4, 2, &C::N750CmpOutput},
    {6, 2, &C::N750CmpPulseWidth}, {8, 4, &C::N750CmpValue1},     {12, 4, &C::N750CmpValue2},
    {16, 4, &C::N750CmpValue3},    {20, 4, &C::N750StartSpeed},   {24, 4, &C::N750MaxSpeed},
    {28, 8, &C::N750AccTime},      {36, 8, &C::N750DecTime},      {44, 4, &C::N750Line2X},
    {48, 4, &C::N750Line2Y},       {52, 4, &C::N750Line3X},       {56, 4, &C::N750Line3Y},
    {60, 4, &C::N750Line3Z},       {64, 8, &C::N750ArcAngle},     {72, 4, &C::N750ArcCenterX},
    {76, 4, &C::N750ArcCenterY},   {80, 4, &C::N750ArcEndX},      {84, 4, &C::N750ArcEndY},
    {88, 4, &C::N750Arc3Dir},      {92, 4, &C::N750HeliCenterX},  {96, 4, &C::N750HeliCenterY},
    {100, 4, &C::N750HeliDepth},   {104, 4, &C::N750HeliPitch},   {108, 4, &C::N750HeliDir},
    {112, 2, &C::N750CardSpare1},  {114, 2, &C::N750CardSpare2},  {116, 2, &C::N750CardSpare3},
};

// State record (entries 0..63).
constexpr Field kStateRecord[] = {
    {0, 4, &C::N750AxisDistance}, {4, 2, &C::N750ServoOn},         {6, 2, &C::N750RalmOn},
    {8, 2, &C::N750ErcOut},       {10, 2, &C::N750InterfaceCheck}, {12, 4, IntRecord::Status},
    {16, 4, IntRecord::Count},    {20, 4, IntRecord::Events},      {24, 2, &C::N750HomeStopMode},
};

// Gives the type a field has in the file: the element type of the array behind a member pointer,
// or int32 for an interrupt record, which is an atomic in memory.
template <typename P> struct ElementOf;
template <typename T, std::size_t N> struct ElementOf<std::array<T, N> C::*> {
    using type = T;
};
template <> struct ElementOf<IntRecord> {
    using type = std::int32_t;
};
template <typename P> using ElementOfT = typename ElementOf<P>::type;

// The offsets above are for the reader; the code relies on the order. They
// must follow the field widths without gaps and fill the record exactly.
template <std::size_t N> constexpr bool Consistent(const Field (&record)[N], std::size_t size)
{
    // In the card record, N750CmpPulseWidth at 6 is 2 wide, so next becomes 8, where N750CmpValue1
    // must start; the three 4-byte compare values then bring it to 20.
    std::size_t next = 0;
    for (const Field &f : record) {
        const std::size_t width = std::visit([](auto r) { return sizeof(ElementOfT<decltype(r)>); }, f.ref);
        if (f.offset != next || f.size != width)
            return false;
        next += f.size;
    }
    return next == size;
}
// Two fields of equal width could trade places and still pass, but files already saved would then
// load into the wrong tables, so the order must stay as it is.
static_assert(Consistent(kAxisRecord, kN750AxisRecordSize));
static_assert(Consistent(kCardRecord, kN750CardRecordSize));
static_assert(Consistent(kStateRecord, kN750StateRecordSize));

// The interrupt records as plain values: a staging copy while a file is read.
using IntValues = std::array<std::array<std::int32_t, kN750AxisEntries>, 3>;

// The enumerator's value is the row number, so IntRecord has to keep counting from 0 and match the
// three rows of IntValues.
std::int32_t &Slot(IntValues &v, IntRecord r, std::size_t e)
{
    return v[static_cast<std::size_t>(r)][e];
}

// The struct is passed by value but holds references, so the result is the program's own table and
// outlives this call.
N750IntTable &Table(N750IntRecords rec, IntRecord r)
{
    return r == IntRecord::Status ? rec.status : r == IntRecord::Count ? rec.count : rec.events;
}

template <std::size_t N>
void PutRecord(LeWriter &out, const Field (&record)[N], const C &config, N750IntRecords rec, std::size_t e)
{
    for (const Field &f : record) {
        std::visit(
            [&](auto r) {
                // A relaxed load makes each value whole by itself; status, count and events of one
                // entry may still come from different moments if the callback thread writes in
                // between.
                if constexpr (std::is_same_v<decltype(r), IntRecord>)
                    out.Put(Table(rec, r)[e].load(std::memory_order_relaxed));
                else
                    out.Put((config.*r)[e]);
            },
            f.ref);
    }
}

// Consumes exactly the bytes PutRecord appends for the same list; a field skipped here would shift
// every value after it.
template <std::size_t N>
void GetRecord(LeReader &in, const Field (&record)[N], C &config, IntValues &ints, std::size_t e)
{
    for (const Field &f : record) {
        std::visit(
            [&](auto r) {
                using T = ElementOfT<decltype(r)>;
                if constexpr (std::is_same_v<decltype(r), IntRecord>)
                    Slot(ints, r, e) = in.Get<T>();
                else
                    (config.*r)[e] = in.Get<T>();
            },
            f.ref);
    }
}

// Each slot is stored on its own, so a thread reading meanwhile can see old and new values side by
// side.
void StoreInts(N750IntRecords rec, const IntValues &ints)
{
    for (IntRecord r : {IntRecord::Status, IntRecord::Count, IntRecord::Events})
        for (std::size_t e = 0; e < kN750AxisEntries; ++e)
            Table(rec, r)[e].store(ints[static_cast<std::size_t>(r)][e], std::memory_order_relaxed);
}

} // namespace

N750Config::N750Config()
{
    // Every table starts at 0 but for these.
    auto zero = [this](const auto &record) {
        // The tables have no initialisers of their own and would start indeterminate without this
        // pass. A new table is covered once it is listed in a record; interrupt tags are skipped
        // because they name nothing inside this object.
        for (const Field &f : record)
            std::visit(
                [this](auto r) {
                    if constexpr (!std::is_same_v<decltype(r), IntRecord>)
                        (this->*r).fill(0);
                },
                f.ref);
    };
    zero(kAxisRecord);
    zero(kCardRecord);
    zero(kStateRecord);
    // These fills have to follow the zero passes, which would otherwise wipe them out.
    N750PulseOutFast.fill(1);
    N750MoveRatio.fill(1.0);
    N750CamA.fill(1);
    N750CamB.fill(1);
    N750AccTime.fill(0.1);
    N750DecTime.fill(0.1);
}

// The constructor is the one source of the table defaults; the value-initialised IntValues
// supplies the zeros for the interrupt records.
void SetN750Defaults(N750Config &config, N750IntRecords records)
{
    config = N750Config();
    StoreInts(records, IntValues{});
}

std::vector<std::uint8_t> EncodeN750File(const N750Config &config, N750IntRecords records)
{
    LeWriter out(kN750ConfigFileSize);
    // The blocks start at bytes 0, 3840 (64 × 60) and 5728 (3840 + 16 × 118). N750CmpValue1 of
    // card entry 2 is thus at 3840 + 2 × 118 + 8 = 4084.
    for (std::size_t e = 0; e < kN750AxisEntries; ++e)
        PutRecord(out, kAxisRecord, config, records, e);
    for (std::size_t e = 0; e < kN750CardEntries; ++e)
        PutRecord(out, kCardRecord, config, records, e);
    for (std::size_t e = 0; e < kN750AxisEntries; ++e)
        PutRecord(out, kStateRecord, config, records, e);
    return out.Take();
}

N750Load DecodeN750File(std::span<const std::uint8_t> bytes, N750Config &config, N750IntRecords records)
{
    // LeReader yields zeros past the end, so without this check a short file would decode as if
    // its missing fields were 0.
    if (bytes.size() != kN750ConfigFileSize)
        return N750Load::WrongLength;
    // Into a copy first: the tables change only once the whole file is taken.
    auto staged = std::make_unique<N750Config>(config);
    IntValues ints{};
    LeReader in(bytes);
    for (std::size_t e = 0; e < kN750AxisEntries; ++e)
        GetRecord(in, kAxisRecord, *staged, ints, e);
    for (std::size_t e = 0; e < kN750CardEntries; ++e)
        GetRecord(in, kCardRecord, *staged, ints, e);
    for (std::size_t e = 0; e < kN750AxisEntries; ++e)
        GetRecord(in, kStateRecord, *staged, ints, e);
    // Nothing after this point can refuse the file, so the tables and the interrupt records change
    // together or not at all.
    config = *staged;
    StoreInts(records, ints);
    return N750Load::Ok;
}

FileResult SaveN750File(const N750Config &config, N750IntRecords records, const std::string &path)
{
    return ReplaceFile(path, EncodeN750File(config, records));
}

// ReadError is left for a missing folder or a failed open or read. A 10 000-byte file is read only
// up to 7 393 bytes, which is enough for DecodeN750File to answer WrongLength.
N750Load ReadN750File(N750Config &config, N750IntRecords records, const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    // One byte more than a file holds tells a longer file from a good one.
    if (!ReadFileHead(path, kN750ConfigFileSize + 1, bytes))
        return N750Load::ReadError;
    return DecodeN750File(bytes, config, records);
}

std::string N750AutoSavePath()
{
    return WorkingDirFile("auto_save_N750.cfg");
}

} // namespace quillon::config
