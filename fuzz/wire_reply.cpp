// A stand-in library reading the daemon's reply into its caller's arguments.
// The input's first two bytes choose the routine, one byte per length
// argument sets the caller's array sizes, the rest is the reply body.
//
// The caller's buffers are exactly as large as the call says, so a reply
// whose counts lie cannot write past them unnoticed. A refused reply leaves
// every argument as it was; an accepted one is what the daemon would have
// encoded for those out values.
#include <string>
#include <vector>

#include "caller_args.h"
#include "fuzz_check.h"
#include "wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool isLength(const cardapi_routine &r, int k)
{
    for (int j = 0; j < r.nparams; ++j)
        if (r.params[j].is_array && r.params[j].len_param == k)
            return true;
    return false;
}

// The daemon's reply to this call with the out values the caller now holds.
Bytes replyFor(const cardapi_routine &r, fuzz::CallerArgs &args, int16_t status)
{
    Bytes call;
    FUZZ_CHECK(wire::encodeCall(r, args.ptrs(), call));
    wire::Call c;
    std::string why;
    FUZZ_CHECK(c.decode(call.data() + 6, call.size() - 6, why));
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (p.dir == CARDAPI_IN)
            continue;
        int w = cardapi_elem_size(p.kind);
        for (uint32_t i = 0; i < c.count(k); ++i) {
            const uint8_t *at = args.bytes(k).data() + size_t(i) * size_t(w);
            if (p.kind == CARDAPI_F64) {
                double d;
                std::memcpy(&d, at, 8);
                c.setF(k, i, d);
            } else {
                uint64_t v = 0;
                std::memcpy(&v, at, size_t(w));
                c.set(k, i, static_cast<int64_t>(v));
            }
        }
    }
    Bytes reply;
    c.encodeReply(status, reply);
    return Bytes(reply.begin() + 6, reply.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const cardapi_routine &r = cardapi_routines[in.take<uint16_t>() % cardapi_routine_count];
    fuzz::CallerArgs args(r);
    // Lengths first: the arrays are sized from them.
    for (int k = 0; k < r.nparams; ++k) {
        if (!isLength(r, k))
            continue;
        args.allocate(k, 1);
        args.put(k, 0, in.take<uint8_t>());
    }
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (isLength(r, k))
            continue;
        if (p.kind == CARDAPI_STR) {
            args.putText(k, "bench.log");
            continue;
        }
        args.allocate(k, 1); // the length arguments are set, so elementCount can read them
        int64_t n = wire::elementCount(r, k, args.ptrs());
        args.allocate(k, static_cast<uint32_t>(n));
        if (p.dir != CARDAPI_IN && !cardapi_is_callback(p.kind))
            std::fill(args.bytes(k).begin(), args.bytes(k).end(), uint8_t(0xA5));
    }
    std::vector<Bytes> before;
    for (int k = 0; k < r.nparams; ++k)
        before.push_back(args.bytes(k));

    std::span<const uint8_t> body = in.rest();
    int16_t st = wire::decodeReply(r, args.ptrs(), body.data(), body.size());
    int16_t sent = 0;
    if (body.size() >= 2)
        std::memcpy(&sent, body.data(), 2);
    bool unchanged = true;
    for (int k = 0; k < r.nparams; ++k)
        unchanged = unchanged && args.bytes(k) == before[static_cast<size_t>(k)];
    // Refused (or the daemon's own refusal, which carries no outs): nothing
    // written. A reply of the daemon's refusal status with outs is a reply.
    if (st == wire::kBadRequest && (sent != wire::kBadRequest || body.size() == 2 || unchanged)) {
        FUZZ_CHECK(unchanged);
        return 0;
    }
    FUZZ_CHECK(st == sent);
    Bytes again = replyFor(r, args, st);
    FUZZ_CHECK(again.size() == body.size() && std::equal(again.begin(), again.end(), body.begin()));
    return 0;
}
