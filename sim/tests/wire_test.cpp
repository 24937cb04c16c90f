// Marshalling of every parameter kind, at the wire level with hand-made
// routine descriptions: the caller's arguments are encoded, decoded as the
// daemon decodes them, answered, and the reply decoded into the caller's
// variables.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The values after dir say: not an array, no length parameter (-1, since 0 is a valid parameter
// index), no fixed length and nothing added to a length.
constexpr cardapi_param scalar(const char *name, uint8_t kind, uint8_t dir)
{
    return {name, kind, dir, 0, -1, 0, 0};
}
// The element count is n itself, so the length parameter stays at -1.
constexpr cardapi_param fixedArray(const char *name, uint8_t kind, uint8_t dir, int32_t n)
{
    return {name, kind, dir, 1, -1, n, 0};
}
// The element count is the value of the parameter at index lenParam, plus add. That parameter may
// stand before or after the array in the list.
constexpr cardapi_param lengthArray(const char *name, uint8_t kind, uint8_t dir, int8_t lenParam, int32_t add = 0)
{
    return {name, kind, dir, 1, lenParam, 0, add};
}

// Every scalar kind in every direction.
const cardapi_param kScalars[] = {
    scalar("a", CARDAPI_I16, CARDAPI_IN),    scalar("b", CARDAPI_I16, CARDAPI_OUT),
    scalar("c", CARDAPI_I16, CARDAPI_INOUT), scalar("d", CARDAPI_U16, CARDAPI_IN),
    scalar("e", CARDAPI_U16, CARDAPI_OUT),   scalar("f", CARDAPI_U16, CARDAPI_INOUT),
    scalar("g", CARDAPI_I32, CARDAPI_IN),    scalar("h", CARDAPI_I32, CARDAPI_OUT),
    scalar("i", CARDAPI_I32, CARDAPI_INOUT), scalar("j", CARDAPI_U32, CARDAPI_IN),
    scalar("k", CARDAPI_U32, CARDAPI_OUT),   scalar("l", CARDAPI_U32, CARDAPI_INOUT),
    scalar("m", CARDAPI_F64, CARDAPI_IN),    scalar("n", CARDAPI_F64, CARDAPI_OUT),
    scalar("o", CARDAPI_F64, CARDAPI_INOUT), scalar("p", CARDAPI_U8, CARDAPI_IN),
    scalar("q", CARDAPI_U8, CARDAPI_OUT),    scalar("r", CARDAPI_U8, CARDAPI_INOUT),
};
// A string in and a text buffer out with its caller-given size and an out length.
const cardapi_param kText[] = {scalar("Name", CARDAPI_STR, CARDAPI_IN), scalar("Size", CARDAPI_I16, CARDAPI_IN),
                               lengthArray("Text", CARDAPI_TEXT, CARDAPI_OUT, 1),
                               scalar("Length", CARDAPI_I16, CARDAPI_OUT)};
// Arrays of every length rule in one call, of different lengths; the length
// M comes after the arrays that use it.
const cardapi_param kArrays[] = {
    scalar("N", CARDAPI_I32, CARDAPI_IN),
    lengthArray("A", CARDAPI_I16, CARDAPI_IN, 0),
    lengthArray("B", CARDAPI_F64, CARDAPI_OUT, 0, 1),
    fixedArray("C", CARDAPI_U32, CARDAPI_INOUT, 4),
    lengthArray("D", CARDAPI_I32, CARDAPI_IN, 6),
    lengthArray("E", CARDAPI_U16, CARDAPI_OUT, 6, 1),
    scalar("M", CARDAPI_U16, CARDAPI_IN),
};
// The array crosses in both directions, so the call and the reply are both large.
const cardapi_param kBig[] = {scalar("N", CARDAPI_I32, CARDAPI_IN), lengthArray("X", CARDAPI_F64, CARDAPI_INOUT, 0)};
// Here the call is small whatever N is and only the reply grows, so a size check on the call alone
// would not notice it.
const cardapi_param kBigOut[] = {scalar("N", CARDAPI_I32, CARDAPI_IN), lengthArray("X", CARDAPI_F64, CARDAPI_OUT, 0)};
// Two arrays sharing one length, each crossing once: the data is split between the call and the
// reply.
const cardapi_param kBigInAndOut[] = {scalar("N", CARDAPI_I32, CARDAPI_IN),
                                      lengthArray("X", CARDAPI_F64, CARDAPI_IN, 0),
                                      lengthArray("Y", CARDAPI_F64, CARDAPI_OUT, 0)};
const cardapi_param kCallback[] = {scalar("Card", CARDAPI_I16, CARDAPI_IN), scalar("Handler", CARDAPI_CB, CARDAPI_IN)};

// Field by field: the description grows fields that these routines leave zero.
constexpr cardapi_routine routineOf(const char *name, uint8_t n, const cardapi_param *params)
{
    cardapi_routine r{};
    r.name = name;
    r.file = "TEST";
    r.nparams = n;
    r.params = params;
    return r;
}
// Takes the parameter count from the array, so a description cannot disagree with its list. The
// count is held in a uint8_t, so a list may have at most 255 entries.
template <size_t N> constexpr cardapi_routine routineOf(const char *name, const cardapi_param (&params)[N])
{
    return routineOf(name, N, params);
}

// Handed to decode in place of the generated tables, so the names used here are looked up among
// these routines.
const cardapi_routine kTable[] = {
    routineOf("_test_scalars", kScalars),   routineOf("_test_text", kText),
    routineOf("_test_arrays", kArrays),     routineOf("_test_big", kBig),
    routineOf("_test_big_out", kBigOut),    routineOf("_test_big_in_and_out", kBigInAndOut),
    routineOf("_test_callback", kCallback), routineOf("_test_nothing", 0, nullptr),
};
// Returns a reference into kTable, not a copy, because roundTrip compares its address with the
// routine that decode found. An unknown name throws, which fails the test that asked for it.
const cardapi_routine &routine(const char *name)
{
    for (const cardapi_routine &r : kTable)
        if (std::strcmp(r.name, name) == 0)
            return r;
    throw std::logic_error(name);
}

// Encodes, decodes as the daemon does, lets `serve` answer, and decodes the
// reply into the caller's arguments. Returns the status the caller sees.
int16_t roundTrip(const char *name, void *const *args, const std::function<int16_t(wire::Call &)> &serve,
                  size_t *messageBytes = nullptr)
{
    // The arguments are pointers in parameter order: a scalar's entry points to the variable, an
    // array's or string's entry is the data pointer itself. A routine without parameters may pass
    // null for the whole list.
    const cardapi_routine &r = routine(name);
    Bytes msg;
    if (!wire::encodeCall(r, args, msg))
        return wire::kTooLarge;
    if (messageBytes)
        *messageBytes = msg.size();
    // A message starts with a 32-bit length that does not count its own 4 bytes, then a 16-bit
    // type. The body therefore begins at offset 6, and a message of 36 bytes announces 32.
    EXPECT_EQ(wire::getU32(msg.data()), msg.size() - 4);
    EXPECT_EQ(wire::getU16(msg.data() + 4), wire::kCall);
    wire::Call call;
    std::string why;
    // A message that does not decode is reported as a failure with its reason, and serve is not
    // run.
    if (!call.decode(msg.data() + 6, msg.size() - 6, why, kTable)) {
        ADD_FAILURE() << why;
        return wire::kBadRequest;
    }
    EXPECT_EQ(call.routine, &r);
    int16_t st = serve(call);
    Bytes reply;
    call.encodeReply(st, reply);
    EXPECT_EQ(wire::getU32(reply.data()), reply.size() - 4);
    // The reply has the same 6 bytes in front. Its body starts with the status, which decodeReply
    // returns after filling the caller's out variables.
    return wire::decodeReply(r, args, reply.data() + 6, reply.size() - 6);
}

// One value per scalar kind, used for the in and in-out parameters of that kind, or for the out
// and in-out ones in the answer.
struct ScalarValues {
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    double f64;
};

TEST(Marshalling, ScalarsOfEveryKindInEveryDirection)
{
    // The rows sit on the edges of the types: 0xFFFFFFFF and 0x80000000 must arrive as 4294967295
    // and 2147483648 and not as negative numbers, and 4.9e-324 is the smallest positive double.
    // Negative zero and infinity are there for the bit patterns.
    const ScalarValues rows[][2] = {
        // what the caller passes in, what the daemon answers
        {{255, -32768, 65535, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFu, -1.5e300},
         {0, 32767, 0, std::numeric_limits<int32_t>::max(), 0x80000000u, 4.9e-324}},
        {{1, 1, 1, 1, 1, -0.0}, {128, -1, 0x8000, -1, 0, std::numeric_limits<double>::infinity()}},
        {{0, 0, 0, 0, 0, 0.1}, {254, -2, 65534, 123456789, 3000000000u, -2.5}},
    };
    for (const auto &[in, out] : rows) {
        // Out variables start with garbage that must neither travel nor survive.
        int16_t a = in.i16, b = 77, c = in.i16;
        uint16_t d = in.u16, e = 77, f = in.u16;
        int32_t g = in.i32, h = 77, i = in.i32;
        uint32_t j = in.u32, k = 77, l = in.u32;
        double m = in.f64, n = 77, o = in.f64;
        uint8_t p = in.u8, q = 77, r = in.u8;
        // The order is that of kScalars, in groups of three per kind: in, out, in-out. Group g has
        // its indices at 3g, 3g + 1 and 3g + 2, so the I32 group has 6, 7 and 8.
        void *args[] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l, &m, &n, &o, &p, &q, &r};
        int16_t st = roundTrip("_test_scalars", args, [&](wire::Call &call) {
            // In these loops p is a parameter index and hides the uint8_t p of the caller.
            for (int p : {0, 2})
                EXPECT_EQ(call.in(p), in.i16);
            for (int p : {3, 5})
                EXPECT_EQ(call.in(p), in.u16);
            for (int p : {6, 8})
                EXPECT_EQ(call.in(p), in.i32);
            // Integers are read as int64_t, wide enough to hold an unsigned 32-bit value without a
            // change of sign.
            for (int p : {9, 11})
                EXPECT_EQ(call.in(p), static_cast<int64_t>(in.u32));
            // Compared bit by bit, because -0.0 == 0.0 would hide a lost sign.
            for (int p : {12, 14})
                EXPECT_EQ(std::bit_cast<uint64_t>(call.f64(p)), std::bit_cast<uint64_t>(in.f64));
            for (int p : {15, 17})
                EXPECT_EQ(call.in(p), in.u8);
            for (int p : {1, 4, 7, 10, 16})
                EXPECT_EQ(call.in(p), 0) << "out values arrive zeroed, param " << p;
            EXPECT_EQ(call.f64(13), 0.0);
            // The in-out variables get the answer too, so what was passed in must be overwritten
            // on the way back.
            for (int p : {1, 2})
                call.out(p, out.i16);
            for (int p : {4, 5})
                call.out(p, out.u16);
            for (int p : {7, 8})
                call.out(p, out.i32);
            for (int p : {10, 11})
                call.out(p, out.u32);
            for (int p : {13, 14})
                call.outF(p, out.f64);
            for (int p : {16, 17})
                call.out(p, out.u8);
            // A negative status shows that the sign survives the 16-bit field of the reply.
            return int16_t(-12345);
        });
        EXPECT_EQ(st, -12345);
        EXPECT_EQ(a, in.i16) << "in values stay the caller's";
        EXPECT_EQ(m, in.f64);
        EXPECT_EQ(b, out.i16);
        EXPECT_EQ(c, out.i16);
        EXPECT_EQ(e, out.u16);
        EXPECT_EQ(f, out.u16);
        EXPECT_EQ(h, out.i32);
        EXPECT_EQ(i, out.i32);
        EXPECT_EQ(k, out.u32);
        EXPECT_EQ(l, out.u32);
        EXPECT_EQ(std::bit_cast<uint64_t>(n), std::bit_cast<uint64_t>(out.f64));
        EXPECT_EQ(std::bit_cast<uint64_t>(o), std::bit_cast<uint64_t>(out.f64));
        EXPECT_EQ(p, in.u8);
        EXPECT_EQ(q, out.u8);
        EXPECT_EQ(r, out.u8);
    }
}

// A model may read a double argument as an integer; the double comes from
// another process, so any bit pattern must give a defined value.
TEST(Marshalling, DoubleReadAsIntegerIsZeroForNanAndSaturatesBeyondTheRange)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Converting a double outside the target range is undefined in C++, so the reader has to test
    // the range first. 9223372036854775808.0 is 2^63, one more than the largest int64_t, and
    // saturates; -2^63 is exactly the smallest and fits. Values in range lose their fraction
    // towards zero, so -2.9 gives -2.
    const struct {
        double sent;
        int64_t read;
    } rows[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
        {inf, std::numeric_limits<int64_t>::max()},
        {-inf, std::numeric_limits<int64_t>::min()},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
        {9223372036854775808.0, std::numeric_limits<int64_t>::max()},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
        {-2.9, -2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sent);
        int32_t n = 1;
        double x = row.sent;
        // One double serves as an array of length 1, so this reads through at(); the loop further
        // down covers the scalar reader in().
        void *args[] = {&n, &x};
        int16_t st = roundTrip("_test_big", args, [&](wire::Call &call) {
            EXPECT_EQ(call.at(1, 0), row.read);
            return int16_t(0);
        });
        EXPECT_EQ(st, 0);
    }
    // An integer argument set from such a double.
    for (const auto &row : rows) {
        int16_t a = 0, b = 0, c = 0;
        uint16_t d = 0, e = 0, f = 0;
        int32_t g = 0, h = 0, i = 0;
        uint32_t j = 0, k = 0, l = 0;
        double m = row.sent, nn = 0, o = 0;
        uint8_t p = 0, q = 0, r = 0;
        void *args[] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l, &m, &nn, &o, &p, &q, &r};
        roundTrip("_test_scalars", args, [&](wire::Call &call) {
            EXPECT_EQ(call.in(12), row.read);
            // Parameter 7 is a 32-bit integer, so a value set as a double takes the same
            // conversion on the way out.
            call.outF(7, call.f64(12));
            return int16_t(0);
        });
        // The saturated 64-bit value is cut to its low 32 bits and not clamped again: the largest
        // int64_t becomes -1, the smallest becomes 0, and -2 stays -2.
        EXPECT_EQ(h, static_cast<int32_t>(row.read));
    }
}

TEST(Marshalling, StringsInAndTextBuffersOutWithTheCallersSize)
{
    struct Row {
        const char *name; // nullptr: a null pointer
        int16_t size;     // the caller's buffer size
        std::string answer;
        std::string expect; // what the caller's buffer holds
    };
    // Bytes above 0x7F have to pass unchanged in both directions, with no conversion between
    // character sets.
    const std::string eightBit = "\xC4rger \xFC\xE9";
    const std::string longName(300, 'x');
    // The terminator counts towards the size: 8 bytes hold the 7 characters of "longer " and a
    // zero, and a size of 1 holds the terminator alone. The name of 300 characters needs a length
    // that does not fit in one byte.
    const Row rows[] = {
        {"plain", 64, "short text", "short text"},
        {eightBit.c_str(), 64, eightBit, eightBit},
        {"", 8, "longer than the buffer", "longer "},
        {nullptr, 1, "anything", ""},
        {longName.c_str(), 0, "nothing fits", "\x7F\x7F\x7F"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expect);
        std::array<char, 80> buf;
        // The filler is neither zero nor part of an answer, so a byte that was written by mistake
        // stands out.
        buf.fill('\x7F');
        int16_t size = row.size, length = -1;
        void *args[] = {const_cast<char *>(row.name), &size, buf.data(), &length};
        // A null string pointer reaches the daemon as an empty string.
        std::string name = row.name ? row.name : "";
        int16_t st = roundTrip("_test_text", args, [&](wire::Call &call) {
            EXPECT_EQ(call.str(0), name);
            // The count of the text buffer is the value of Size, the parameter at index 1.
            EXPECT_EQ(call.count(2), static_cast<uint32_t>(row.size));
            call.outText(2, row.answer);
            // Length reports the full answer even where the buffer cuts it: 22 for "longer than
            // the buffer" in 8 bytes.
            call.out(3, static_cast<int64_t>(row.answer.size()));
            return int16_t(0);
        });
        EXPECT_EQ(st, 0);
        EXPECT_EQ(length, static_cast<int16_t>(row.answer.size()));
        if (row.size > 0) {
            EXPECT_EQ(std::string(buf.data()), row.expect);
        } else {
            EXPECT_EQ(std::string(buf.data(), 3), row.expect) << "a zero-size buffer is not touched";
        }
        // The byte at index size is the first one past the buffer; for a size of 0 it is the very
        // first byte.
        EXPECT_EQ(buf[static_cast<size_t>(std::max<int16_t>(size, 0))], '\x7F') << "nothing beyond the caller's size";
    }
}

TEST(Marshalling, ArraysOfEveryLengthRuleAndSeveralLengthsInOneCall)
{
    struct Row {
        int32_t n;
        uint16_t m;
    };
    // N and M differ in most rows, so an array measured with the wrong length shows up. Zero and
    // negative counts are among them.
    for (const Row row : {Row{3, 0}, Row{0, 5}, Row{1, 1}, Row{7, 2}, Row{-4, 3}}) {
        SCOPED_TRACE(::testing::Message() << "N=" << row.n << " M=" << row.m);
        // The caller's own arrays need a size that is not negative, so N = -4 is treated as 0 here
        // while the call still passes -4.
        const size_t n = static_cast<size_t>(std::max(row.n, 0));
        std::vector<int16_t> a(n);
        for (size_t i = 0; i < n; ++i)
            a[i] = static_cast<int16_t>(-1000 * static_cast<int>(i) - 1);
        // B holds N + 1 elements and the guard comes after them. With N = 3 that is 5 elements, of
        // which the last must stay 99.
        std::vector<double> b(n + 1 + 1, 99.0); // one guard element
        // The fixed length is 4; the fifth element is the guard.
        std::array<uint32_t, 5> c = {1, 2, 0xFFFFFFFFu, 4, 0xABCD};
        std::vector<int32_t> d(row.m);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<int32_t>(i) * 100000 + 7;
        std::vector<uint16_t> e(row.m + 1u + 1u, 77);
        int32_t nArg = row.n;
        uint16_t mArg = row.m;
        // Empty arrays may be null pointers.
        void *args[] = {&nArg, n ? a.data() : nullptr, b.data(), c.data(), row.m ? d.data() : nullptr, e.data(), &mArg};
        int16_t st = roundTrip("_test_arrays", args, [&](wire::Call &call) {
            EXPECT_EQ(call.count(1), n);
            // With N = -4 the count is 0. Adding first would give -3, and clamping before adding
            // would give 1.
            EXPECT_EQ(call.count(2), row.n < 0 ? 0u : n + 1) << "count + 1, unless the count is negative";
            EXPECT_EQ(call.count(3), 4u);
            EXPECT_EQ(call.count(4), row.m);
            EXPECT_EQ(call.count(5), row.m + 1u);
            for (uint32_t i = 0; i < n; ++i)
                EXPECT_EQ(call.at(1, i), a[i]);
            for (uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(call.at(3, i), static_cast<int64_t>(c[i]));
                // The caller's c is still unchanged at this point, since nothing is written back
                // before the reply is decoded. The third element, 0xFFFFFFFF, comes back as 0.
                call.set(3, i, ~c[i]);
            }
            for (uint32_t i = 0; i < row.m; ++i)
                EXPECT_EQ(call.at(4, i), d[i]);
            for (uint32_t i = 0; i < call.count(2); ++i)
                call.setF(2, i, i + 0.25);
            // Values from 60000 up do not fit a signed 16-bit integer, so E must be carried as
            // unsigned.
            for (uint32_t i = 0; i < call.count(5); ++i)
                call.set(5, i, 60000 + i);
            EXPECT_EQ(call.at(1, static_cast<uint32_t>(n)), 0) << "indices beyond the array read nothing";
            return int16_t(0);
        });
        EXPECT_EQ(st, 0);
        // For a negative N nothing may be written to B, so its guard is then element 0.
        const size_t bn = row.n < 0 ? 0 : n + 1;
        for (size_t i = 0; i < bn; ++i)
            EXPECT_EQ(b[i], i + 0.25);
        EXPECT_EQ(b[bn], 99.0);
        EXPECT_EQ(c, (std::array<uint32_t, 5>{~1u, ~2u, 0, ~4u, 0xABCD}));
        for (size_t i = 0; i < row.m + 1u; ++i)
            EXPECT_EQ(e[i], 60000 + i);
        EXPECT_EQ(e[row.m + 1u], 77);
    }
}

TEST(Marshalling, EightMebibyteArraysInOneCall)
{
    int32_t n = 1 << 20; // 8 MiB of doubles, in and back out
    std::vector<double> x(static_cast<size_t>(n));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i) * 0.5;
    void *args[] = {&n, x.data()};
    size_t bytes = 0;
    int16_t st = roundTrip(
        "_test_big", args,
        [&](wire::Call &call) {
            EXPECT_EQ(call.count(1), static_cast<uint32_t>(n));
            // Negates each element in place, which tells an answered array from one that was left
            // as it was.
            for (uint32_t i = 0; i < call.count(1); ++i)
                call.setF(1, i, -call.atF(1, i));
            return int16_t(0);
        },
        &bytes);
    EXPECT_EQ(st, 0);
    EXPECT_GT(bytes, 8u << 20);
    // Gathered in one flag so that a failure gives a single message and not a million.
    bool all = true;
    for (size_t i = 0; i < x.size(); ++i)
        all = all && x[i] == -static_cast<double>(i) * 0.5;
    EXPECT_TRUE(all);

    // 8 MiB in and 8 MiB out in the same call: each message stays within the limit.
    std::vector<double> y(x.size(), 1.0);
    void *both[] = {&n, x.data(), y.data()};
    // x was negated by the first call, so doubling -i * 0.5 gives -i. The 1.0 that y starts with
    // is not a possible answer, so an element left unwritten is noticed.
    st = roundTrip("_test_big_in_and_out", both, [&](wire::Call &call) {
        for (uint32_t i = 0; i < call.count(2); ++i)
            call.setF(2, i, call.atF(1, i) * 2);
        return int16_t(0);
    });
    EXPECT_EQ(st, 0);
    all = true;
    for (size_t i = 0; i < y.size(); ++i)
        all = all && y[i] == -static_cast<double>(i);
    EXPECT_TRUE(all);
}

TEST(Marshalling, CallsBeyondTheMessageLimitAreRefusedBeforeSending)
{
    struct Row {
        const char *routine;
        int32_t n;
    };
    // 24 MiB in-out; 16 MiB in-out plus the message head; 24 MiB out (the reply would not fit).
    for (const Row row : {Row{"_test_big", 3 << 20}, Row{"_test_big", 2 << 20}, Row{"_test_big_out", 3 << 20}}) {
        SCOPED_TRACE(row.routine);
        int32_t n = row.n;
        std::vector<double> x(static_cast<size_t>(n));
        void *args[] = {&n, x.data()};
        Bytes msg;
        // The refusal has to come from encodeCall itself. For _test_big_out that means adding up
        // the reply before it exists, as the call carries little more than N.
        EXPECT_FALSE(wire::encodeCall(routine(row.routine), args, msg));
    }
}

// Only its address is used; the tests do not call it.
void someCallback(int16_t, int16_t) {}

TEST(Marshalling, CallbacksTravelAsPresentOrAbsent)
{
    for (cardapi_callback cb : {&someCallback, static_cast<cardapi_callback>(nullptr)}) {
        int16_t card = 3;
        // The entry points to the variable that holds the function pointer, as for other scalars,
        // so a null callback is still a valid entry.
        void *args[] = {&card, &cb};
        // The size must be the same for a callback and for null. With the 14 characters of the
        // name it is 6 + 1 + 14 + 1 + 6 + 2 + 6 = 36 bytes.
        size_t bytes = 0;
        int16_t st = roundTrip(
            "_test_callback", args,
            [&](wire::Call &call) {
                EXPECT_EQ(call.in(0), 3);
                EXPECT_EQ(call.hasCallback(1), cb != nullptr);
                return int16_t(0);
            },
            &bytes);
        EXPECT_EQ(st, 0);
        // Header, name, count, two argument heads and the card: no pointer crosses.
        EXPECT_EQ(bytes, 6 + 1 + std::strlen("_test_callback") + 1 + 6 + 2 + 6);
    }
}

TEST(Marshalling, RoutineWithoutArguments)
{
    int16_t st = roundTrip("_test_nothing", nullptr, [](wire::Call &call) {
        EXPECT_EQ(call.nargs(), 0);
        EXPECT_EQ(call.describe(true), "_test_nothing()");
        return int16_t(904);
    });
    EXPECT_EQ(st, 904);
}

TEST(Marshalling, ReplyThatDoesNotMatchTheCallIsRefused)
{
    int16_t card = 1, size = 4, length = 0;
    char text[4] = {'a', 'b', 'c', 0};
    void *args[] = {&card, &size, text, &length};
    // Builds the body as decodeReply takes it, without the 6 bytes in front: a zero status, then
    // the element count and raw bytes of the out parameters in order. The in parameters have no
    // entry.
    auto reply = [](std::vector<std::pair<uint32_t, Bytes>> outs, size_t extra = 0) {
        Bytes b;
        wire::putU16(b, 0);
        for (auto &[count, data] : outs) {
            wire::putU32(b, count);
            b.insert(b.end(), data.begin(), data.end());
        }
        b.resize(b.size() + extra);
        return b;
    };
    const cardapi_routine &r = routine("_test_text");
    // Text has the 4 elements the caller asked for, and the bytes 2, 0 are the length 2 with the
    // low byte first.
    const Bytes good = reply({{4, Bytes{'x', 'y', 0, 0}}, {1, Bytes{2, 0}}});
    ASSERT_EQ(wire::decodeReply(r, args, good.data(), good.size()), 0);
    EXPECT_STREQ(text, "xy");
    const Bytes bad[] = {
        reply({{3, Bytes{'x', 'y', 0}}, {1, Bytes{2, 0}}}),       // not the caller's size
        reply({{4, Bytes{'x', 'y', 0, 0}}}),                      // an out missing
        reply({{4, Bytes{'x', 'y'}}}),                            // cut short
        reply({{4, Bytes{'x', 'y', 0, 0}}, {1, Bytes{2, 0}}}, 1), // trailing byte
        Bytes{0},                                                 // no status
    };
    // In the replies with a missing out or a trailing byte, the entry for Text is good by itself.
    // That text stays untouched shows the whole reply is checked before the first value is
    // written.
    for (const Bytes &b : bad) {
        // The good reply left an 'x' here and a 2 in length; both are reset to values that the bad
        // replies do not contain.
        text[0] = 'a';
        length = 9;
        EXPECT_EQ(wire::decodeReply(r, args, b.data(), b.size()), wire::kBadRequest);
        EXPECT_EQ(text[0], 'a') << "a refused reply writes no out value";
        EXPECT_EQ(length, 9);
    }
    // The daemon's refusal carries its status alone.
    Bytes refusal;
    wire::putU16(refusal, static_cast<uint16_t>(wire::kBadRequest));
    EXPECT_EQ(wire::decodeReply(r, args, refusal.data(), refusal.size()), wire::kBadRequest);
}

TEST(Marshalling, GeneratedTablesRoundTripThroughTheirOwnLookup)
{
    // Every routine of the tables encodes with zero arguments of the right
    // shapes and decodes by name to the same routine.
    for (int id = 0; id < cardapi_routine_count; ++id) {
        const cardapi_routine &r = cardapi_routines[id];
        SCOPED_TRACE(r.name);
        // Owns the memory the argument pointers refer to, one block per parameter, and has to
        // outlive the decoding of the reply, which writes into the blocks.
        std::vector<std::vector<uint8_t>> storage(r.nparams);
        std::vector<void *> args(r.nparams);
        for (int k = 0; k < r.nparams; ++k) {
            const cardapi_param &p = r.params[k];
            // All arguments are zero, lengths included, so an array has just its fixed length or
            // the number added to its length. A length of 0 with 1 added still needs one element.
            size_t n = p.is_array ? static_cast<size_t>(std::max(p.fixed_len, 0) + std::max(p.len_add, 0)) : 1;
            // 8 bytes fit the widest kinds, a double or a pointer, and 8 more are spare. Zeroed
            // memory also reads as an empty string or a null callback.
            storage[static_cast<size_t>(k)].assign(8 * n + 8, 0);
            args[static_cast<size_t>(k)] = storage[static_cast<size_t>(k)].data();
        }
        Bytes msg;
        ASSERT_TRUE(wire::encodeCall(id, args.data(), msg));
        wire::Call call;
        std::string why;
        // Without a table argument, decode searches the generated tables by name. The id check
        // that follows would fail if two routines shared a name.
        ASSERT_TRUE(call.decode(msg.data() + 6, msg.size() - 6, why)) << why;
        EXPECT_EQ(call.id, id);
        Bytes reply;
        call.encodeReply(0, reply);
        EXPECT_EQ(wire::decodeReply(id, args.data(), reply.data() + 6, reply.size() - 6), 0);
    }
}

} // namespace
