// Writes the fuzz targets' seed corpora with the project's own encoders:
// valid messages as the stand-ins and the tests build them, and every case
// of the card socket's malformed-request table.
//   fuzz_make_seeds OUT_DIR   (one folder per target below OUT_DIR)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "caller_args.h"
#include "wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

fs::path g_out;

void write(const std::string &target, const std::string &name, const Bytes &b)
{
    fs::create_directories(g_out / target);
    std::ofstream f(g_out / target / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

template <class T> Bytes le(T v)
{
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

Bytes frame(uint32_t len, uint16_t type, const Bytes &body)
{
    Bytes m;
    wire::putU32(m, len);
    wire::putU16(m, type);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}
Bytes frame(uint16_t type, const Bytes &body)
{
    return frame(static_cast<uint32_t>(body.size() + 2), type, body);
}
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RawArg {
    uint8_t kind, dir;
    uint32_t count;
    Bytes data;
};

Bytes callBody(const std::string &name, const std::vector<RawArg> &args, int nargs = -1)
{
    Bytes b(1 + name.size());
    b[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), b.begin() + 1);
    b.push_back(static_cast<uint8_t>(nargs < 0 ? args.size() : static_cast<size_t>(nargs)));
    for (const RawArg &a : args) {
        b.push_back(a.kind);
        b.push_back(a.dir);
        wire::putU32(b, a.count);
        b.insert(b.end(), a.data.begin(), a.data.end());
    }
    return b;
}

// A plausible caller of routine r: lengths 2, other numbers their place + 1,
// a relative path for a text, a handler for a callback.
fuzz::CallerArgs callerOf(const cardapi_routine &r)
{
    fuzz::CallerArgs a(r);
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (p.kind == CARDAPI_STR) {
            a.putText(k, "bench.log");
            continue;
        }
        bool isLength = false;
        for (int j = 0; j < r.nparams; ++j)
            isLength = isLength || (r.params[j].is_array && r.params[j].len_param == k);
        uint32_t n = 1;
        if (p.is_array)
            n = static_cast<uint32_t>(p.len_param < 0 ? p.fixed_len : 2 + p.len_add);
        a.allocate(k, p.kind == CARDAPI_CB ? 1 : n);
        if (p.kind == CARDAPI_CB || p.kind == CARDAPI_TEXT)
            continue;
        for (uint32_t i = 0; i < n; ++i) {
            if (p.kind == CARDAPI_F64)
                a.putF(k, i, 1.5 + k);
            else
                a.put(k, i, isLength ? 2 : k + 1 + static_cast<int64_t>(i));
        }
    }
    return a;
}

Bytes helloBody()
{
    Bytes b = le(uint32_t(4242));
    b.push_back(0);
    b.push_back(7);
    for (char c : std::string("PCI_RVK"))
        b.push_back(static_cast<uint8_t>(c));
    return b;
}

std::vector<RawArg> cycleTimeArgs()
{
    return {{CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(1))}, {CARDAPI_I32, CARDAPI_OUT, 1, {}}};
}

Bytes ddaBody(uint32_t count, size_t dataBytes)
{
    return callBody("_RVK_01_set_dda_data", {{CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(0))},
                                             {CARDAPI_I32, CARDAPI_IN, count, Bytes(dataBytes, 1)}});
}

void wireCallSeeds()
{
    // Every routine as its stand-in sends it.
    for (int id = 0; id < cardapi_routine_count; ++id) {
        const cardapi_routine &r = cardapi_routines[id];
        fuzz::CallerArgs a = callerOf(r);
        Bytes m;
        if (wire::encodeCall(r, a.ptrs(), m))
            write("wire_call", std::string("call") + r.name, m);
    }
    // A connection's stream: introduction, calls, a wait for events.
    const Bytes good = frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs()));
    write("wire_call", "stream",
          cat(cat(cat(frame(wire::kHello, helloBody()), good), good), frame(wire::kWaitEvents, {})));

    // The malformed-request table of the card socket, row by row.
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    trailing[0] += 3;
    std::vector<RawArg> twoAxes = {
        {CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(0))}, {CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(3))},
        {CARDAPI_I16, CARDAPI_IN, 2, Bytes(4, 1)},    {CARDAPI_I16, CARDAPI_IN, 2, Bytes(4, 0)},
        {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},    {CARDAPI_I32, CARDAPI_IN, 2, Bytes(8, 0)},
        {CARDAPI_I32, CARDAPI_IN, 2, Bytes(8, 0)},    {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},    {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},
        {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},
        {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)}};
    auto wrongKind = cycleTimeArgs();
    wrongKind[0].kind = CARDAPI_F64;
    auto wrongDir = cycleTimeArgs();
    wrongDir[1].dir = CARDAPI_IN;
    wrongDir[1].data = Bytes(4, 0);
    auto severalScalars = cycleTimeArgs();
    severalScalars[0].count = 2;
    severalScalars[0].data = Bytes(4, 0);
    const std::pair<const char *, Bytes> rows[] = {
        {"truncated-message", Bytes(good.begin(), good.end() - 3)},
        {"truncated-header", Bytes(good.begin(), good.begin() + 3)},
        {"oversize-length-prefix", frame(0xFFFFFFF0u, wire::kCall, {})},
        {"just-over-the-limit", frame(wire::kMaxMessage + 1, wire::kCall, {})},
        {"empty-message", frame(0, wire::kCall, {})},
        {"garbage-message-type", frame(0x7777, Bytes(5, 0xEE))},
        {"malformed-hello", frame(wire::kHello, Bytes{1, 2, 3})},
        {"unknown-routine", frame(wire::kCall, callBody("_RVK_01_self_destruct", {}))},
        {"routine-name-with-bytes-after-a-nul",
         frame(wire::kCall, callBody(std::string("_RVK_01_get_cycle_time\0junk", 27), cycleTimeArgs()))},
        {"truncated-call", frame(wire::kCall, Bytes{30, '_', 'R'})},
        {"truncated-arguments", frame(wire::kCall, callBody("_RVK_01_get_cycle_time", {cycleTimeArgs()[0]}, 2))},
        {"wrong-argument-count", frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs(), 3))},
        {"wrong-argument-kind", frame(wire::kCall, callBody("_RVK_01_get_cycle_time", wrongKind))},
        {"wrong-argument-direction", frame(wire::kCall, callBody("_RVK_01_get_cycle_time", wrongDir))},
        {"scalar-with-several-elements", frame(wire::kCall, callBody("_RVK_01_get_cycle_time", severalScalars))},
        {"array-length-beyond-the-message", frame(wire::kCall, ddaBody(1000, 48))},
        {"array-length-beyond-any-message", frame(wire::kCall, ddaBody(0xFFFFFFFFu, 48))},
        {"fixed-array-of-the-wrong-length", frame(wire::kCall, ddaBody(11, 44))},
        {"array-length-disagrees-with-its-count",
         frame(wire::kCall, callBody("_RVK_01_start_v3_msbrline_move", twoAxes))},
        {"out-array-beyond-the-message-limit",
         frame(wire::kCall, callBody("_RVK_01_get_cardtype_errorcode", {{CARDAPI_I16, CARDAPI_OUT, 9000000, {}}}))},
        {"trailing-bytes", trailing},
    };
    for (const auto &[name, bytes] : rows)
        write("wire_call", std::string("malformed-") + name, bytes);
}

// Per routine: its number, the caller's lengths (2 each), and the daemon's
// reply with a value in every out element.
void wireReplySeeds()
{
    for (int id = 0; id < cardapi_routine_count; ++id) {
        const cardapi_routine &r = cardapi_routines[id];
        fuzz::CallerArgs a = callerOf(r);
        Bytes m;
        if (!wire::encodeCall(r, a.ptrs(), m))
            continue;
        wire::Call call;
        std::string why;
        if (!call.decode(m.data() + 6, m.size() - 6, why))
            continue;
        for (int k = 0; k < r.nparams; ++k)
            for (uint32_t i = 0; r.params[k].dir != CARDAPI_IN && i < call.count(k); ++i)
                call.setF(k, i, 100.25 + k + i);
        Bytes reply;
        call.encodeReply(0, reply);
        Bytes seed = le(static_cast<uint16_t>(id));
        for (int k = 0; k < r.nparams; ++k) {
            bool isLength = false;
            for (int j = 0; j < r.nparams; ++j)
                isLength = isLength || (r.params[j].is_array && r.params[j].len_param == k);
            if (isLength)
                seed.push_back(2);
        }
        write("wire_reply", std::string("reply") + r.name, cat(seed, Bytes(reply.begin() + 6, reply.end())));
        if (id == 0)
            write("wire_reply", "refusal", cat(seed, le(wire::kBadRequest)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUT_DIR\n");
        return 2;
    }
    g_out = argv[1];
    wireCallSeeds();
    wireReplySeeds();
    return 0;
}
