// The daemon's card socket: a byte stream framed by the daemon's own reader,
// each call decoded against the generated routine tables by one decoder that
// lives from call to call, as the daemon's does.
//
// A refused call leaves the decoder holding no routine. An accepted one is
// what a stand-in would have sent: rebuilt as a caller's arguments and
// encoded again, it gives the same bytes; and the reply the daemon encodes
// for it decodes into the caller's arguments with the values the bench set.
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "caller_args.h"
#include "fuzz_check.h"
#include "wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Larger inputs would not fit a socket buffer in one write.
constexpr size_t kMaxInput = 64 * 1024;

bool isLengthOfAnother(const cardapi_routine &r, int k)
{
    for (int j = 0; j < r.nparams; ++j)
        if (r.params[j].is_array && r.params[j].len_param == k)
            return true;
    return false;
}

// The caller's arguments a stand-in would have encoded into this call, or
// false when no caller can produce it: a text with a NUL inside, or an absent
// length argument (the stand-in reads the length through its pointer).
bool rebuildCaller(const wire::Call &call, fuzz::CallerArgs &args)
{
    const cardapi_routine &r = *call.routine;
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        uint32_t n = call.count(k);
        if (p.kind == CARDAPI_STR) {
            std::string s(call.str(k));
            if (s.find('\0') != std::string::npos)
                return false;
            args.putText(k, s);
            continue;
        }
        if (n == 0 && isLengthOfAnother(r, k))
            return false;
        args.allocate(k, n);
        if (p.dir == CARDAPI_OUT || cardapi_is_callback(p.kind))
            continue;
        if (p.kind == CARDAPI_TEXT)
            return false; // no routine passes a text in
        for (uint32_t i = 0; i < n; ++i) {
            if (p.kind == CARDAPI_F64)
                args.putF(k, i, call.atF(k, i));
            else
                args.put(k, i, call.at(k, i));
        }
    }
    return true;
}

// What the bench answers: every out element a value of its own.
void answer(wire::Call &call)
{
    const cardapi_routine &r = *call.routine;
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (p.dir == CARDAPI_IN)
            continue;
        if (p.kind == CARDAPI_TEXT) {
            call.outText(k, "reply text");
            continue;
        }
        for (uint32_t i = 0; i < call.count(k); ++i) {
            if (p.kind == CARDAPI_F64)
                call.setF(k, i, 0.5 + k * 1000 + i);
            else
                call.set(k, i, -7 - k * 1000 - static_cast<int64_t>(i));
        }
    }
}

void checkAccepted(wire::Call &call, const Bytes &frame)
{
    FUZZ_CHECK(call.id >= 0 && call.id < cardapi_routine_count);
    FUZZ_CHECK(call.routine == &cardapi_routines[call.id]);
    const cardapi_routine &r = *call.routine;
    // Every accessor a model uses, over every element.
    (void)call.describe(false);
    for (int k = 0; k < r.nparams; ++k) {
        (void)call.in(k);
        (void)call.f64(k);
        (void)call.str(k);
        for (uint32_t i = 0; i <= call.count(k) && i < 64; ++i) {
            (void)call.at(k, i);
            (void)call.atF(k, i);
        }
    }

    fuzz::CallerArgs args(r);
    if (!rebuildCaller(call, args))
        return;
    Bytes again;
    FUZZ_CHECK(wire::encodeCall(r, args.ptrs(), again));
    FUZZ_CHECK(again == frame);

    answer(call);
    (void)call.describe(true);
    Bytes reply;
    call.encodeReply(int16_t(0x1234), reply);
    FUZZ_CHECK(wire::getU32(reply.data()) == reply.size() - 4);
    FUZZ_CHECK(reply.size() - 4 <= wire::kMaxMessage);
    FUZZ_CHECK(wire::decodeReply(r, args.ptrs(), reply.data() + 6, reply.size() - 6) == 0x1234);
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (p.dir == CARDAPI_IN || p.kind == CARDAPI_TEXT)
            continue;
        for (uint32_t i = 0; i < call.count(k); ++i) {
            int64_t got = 0;
            double gotF = 0;
            const uint8_t *at = args.bytes(k).data() + size_t(i) * size_t(cardapi_elem_size(p.kind));
            if (p.kind == CARDAPI_F64) {
                std::memcpy(&gotF, at, 8);
                FUZZ_CHECK(gotF == call.atF(k, i));
            } else {
                std::memcpy(&got, at, size_t(cardapi_elem_size(p.kind)));
                int bits = 8 * cardapi_elem_size(p.kind);
                FUZZ_CHECK(((got ^ call.at(k, i)) & ((int64_t(1) << bits) - 1)) == 0);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return -1;
    int sv[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0);
    FUZZ_CHECK(wire::writeAll(sv[0], data, size));
    ::shutdown(sv[0], SHUT_WR);

    // The daemon keeps one decoder per serving thread across its connections,
    // and a reader per connection (kept here, emptied, for its buffer's sake).
    static wire::Call call;
    static wire::Reader reader;
    reader.reset();
    uint16_t type = 0;
    Bytes body;
    std::string why;
    while (reader.next(sv[1], type, body, 0, &why)) {
        if (type != wire::kCall)
            continue;
        why.clear();
        Bytes frame;
        wire::putU32(frame, static_cast<uint32_t>(body.size() + 2));
        wire::putU16(frame, wire::kCall);
        frame.insert(frame.end(), body.begin(), body.end());
        if (call.decode(body.data(), body.size(), why)) {
            checkAccepted(call, frame);
        } else {
            FUZZ_CHECK(!why.empty());
            FUZZ_CHECK(call.routine == nullptr && call.nargs() == 0);
            FUZZ_CHECK(call.describe(true).empty());
        }
    }
    ::close(sv[0]);
    ::close(sv[1]);
    return 0;
}
