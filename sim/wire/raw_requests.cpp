/*
 * Builds wire messages from the inside out: an argument list becomes a call body, a body becomes a
 * frame, and the caller may state a length or argument count that differs from what is really
 * there. malformedRequests uses this to derive broken messages from a correct call and pairs each
 * with the text its refusal should log. The layout has to match what encodeCall writes and
 * Call::decode reads, and many expected texts repeat the wording used in wire.cpp, so a change
 * there has to be followed here.
 */
#include "raw_requests.h"

#include "wire.h"

namespace wire::raw {

// The prefix is written as given and never compared with the body, so a caller can announce 0 or
// 4294967280 bytes over an empty body.
Bytes frame(uint32_t len, uint16_t type, const Bytes &body)
{
    Bytes m;
    putU32(m, len);
    putU16(m, type);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

Bytes frame(uint16_t type, const Bytes &body)
{
    // The prefix counts the 2 type bytes but not its own 4: a 38-byte body gives a prefix of 40 in
    // a message of 44 bytes.
    return frame(static_cast<uint32_t>(body.size() + 2), type, body);
}

Bytes callBody(const std::string &name, const std::vector<RawArg> &args, int nargs)
{
    // The name travels as one length byte and its characters without a terminator, so it can hold
    // at most 255, and a NUL inside it is sent like any other character.
    Bytes b(1 + name.size());
    b[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), b.begin() + 1);
    // A negative nargs announces the real size of args. With one argument and nargs 2, the decoder
    // runs out of bytes at argument 1.
    b.push_back(static_cast<uint8_t>(nargs < 0 ? args.size() : static_cast<size_t>(nargs)));
    for (const RawArg &a : args) {
        b.push_back(a.kind);
        b.push_back(a.dir);
        // The count is not checked against the data, which lets a test announce more elements than
        // it sends.
        putU32(b, a.count);
        b.insert(b.end(), a.data.begin(), a.data.end());
    }
    return b;
}

Bytes helloBody(uint32_t pid)
{
    Bytes b = le(pid);
    b.push_back(0);
    // 7 is the number of characters in the text that follows, so the two change together.
    b.push_back(7);
    for (char c : std::string("PCI_RVK"))
        b.push_back(static_cast<uint8_t>(c));
    return b;
}

std::vector<RawArg> cycleTimeArgs(int16_t card)
{
    // The out argument announces one element but brings no bytes, because out data travels only in
    // the reply.
    return {{CARDAPI_I16, CARDAPI_IN, 1, le(card)}, {CARDAPI_I32, CARDAPI_OUT, 1, {}}};
}

Bytes ddaBody(uint32_t count, size_t dataBytes)
{
    // The elements take 4 bytes each: count 1000 with 48 bytes announces 4000 and holds 12
    // elements, while count 11 with 44 bytes agrees with itself and fails only against the
    // routine's fixed length of 12.
    return callBody("_RVK_01_set_dda_data", {{CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(0))},
                                             {CARDAPI_I32, CARDAPI_IN, count, Bytes(dataBytes, 1)}});
}

std::vector<MalformedRequest> malformedRequests()
{
    const Bytes good = frame(kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs()));
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    // The prefix grows from 40 to 43 with the added bytes, so the frame stays whole and only the
    // argument decoder finds the surplus. Changing one byte is enough on a little-endian host, as
    // 43 needs no carry.
    trailing[0] += 3;
    // Argument 1 holds 3 while the arrays from argument 2 on hold 2 elements, so each argument
    // parses by itself and the call fails only when array lengths are compared.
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
    // An in argument must bring its data, so the 4 bytes keep the body consistent and leave the
    // direction as the only mismatch.
    wrongDir[1].data = Bytes(4, 0);
    auto severalScalars = cycleTimeArgs();
    severalScalars[0].count = 2;
    // Two 2-byte elements match the count of 2, so the refusal comes from the scalar rule and not
    // from a short message.
    severalScalars[0].data = Bytes(4, 0);

    // Entries that break the framing or the introduction expect a dropped connection, since the
    // start of the next message can no longer be relied on; a bad call inside a whole frame
    // expects an answer. The truncated ones also end the writes, or the reader would go on waiting
    // for the rest. 9000000 two-byte elements pass the limit on the count but make a reply of
    // 18000000 data bytes, above 16777216.
    return {
        {"truncated message", true, Bytes(good.begin(), good.end() - 3), true, true,
         "truncated message (" + std::to_string(good.size() - 9) + " of " + std::to_string(good.size() - 6) +
             " bytes)"},
        {"truncated header", true, Bytes(good.begin(), good.begin() + 3), true, true,
         "truncated message (3 of 6 header bytes)"},
        {"oversize length prefix", true, frame(0xFFFFFFF0u, kCall, {}), false, true,
         "oversize or empty message (4294967280 bytes)"},
        {"just over the limit", true, frame(kMaxMessage + 1, kCall, {}), false, true,
         "oversize or empty message (16777217 bytes)"},
        {"empty message", true, frame(0, kCall, {}), false, true, "oversize or empty message (0 bytes)"},
        {"garbage message type", true, frame(0x7777, Bytes(5, 0xEE)), false, true, "unknown message type 30583"},
        {"malformed hello", false, frame(kHello, Bytes{1, 2, 3}), false, true, "malformed hello"},
        {"unknown routine", true, frame(kCall, callBody("_RVK_01_self_destruct", {})), false, false,
         "unknown routine '_RVK_01_self_destruct'"},
        {"routine name with bytes after a NUL", true,
         frame(kCall, callBody(std::string("_RVK_01_get_cycle_time\0junk", 27), cycleTimeArgs())), false, false,
         "unknown routine '_RVK_01_get_cycle_time"},
        {"truncated call", true, frame(kCall, Bytes{30, '_', 'R'}), false, false, "truncated call"},
        {"truncated arguments", true, frame(kCall, callBody("_RVK_01_get_cycle_time", {cycleTimeArgs()[0]}, 2)), false,
         false, "_RVK_01_get_cycle_time: truncated at argument 1"},
        {"wrong argument count", true, frame(kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs(), 3)), false,
         false, "_RVK_01_get_cycle_time: 3 arguments, expected 2"},
        {"wrong argument kind", true, frame(kCall, callBody("_RVK_01_get_cycle_time", wrongKind)), false, false,
         "_RVK_01_get_cycle_time: argument 0 has the wrong kind or direction"},
        {"wrong argument direction", true, frame(kCall, callBody("_RVK_01_get_cycle_time", wrongDir)), false, false,
         "_RVK_01_get_cycle_time: argument 1 has the wrong kind or direction"},
        {"scalar with several elements", true, frame(kCall, callBody("_RVK_01_get_cycle_time", severalScalars)), false,
         false, "_RVK_01_get_cycle_time: scalar argument 0 with several elements"},
        {"array length beyond the message", true, frame(kCall, ddaBody(1000, 48)), false, false,
         "_RVK_01_set_dda_data: argument 1 length beyond the message"},
        {"array length beyond any message", true, frame(kCall, ddaBody(0xFFFFFFFFu, 48)), false, false,
         "_RVK_01_set_dda_data: argument 1 length beyond the message"},
        {"fixed array of the wrong length", true, frame(kCall, ddaBody(11, 44)), false, false,
         "_RVK_01_set_dda_data: argument 1 has 11 elements, its length says 12"},
        {"array length disagrees with its count", true,
         frame(kCall, callBody("_RVK_01_start_v3_msbrline_move", twoAxes)), false, false,
         "_RVK_01_start_v3_msbrline_move: argument 2 has 2 elements, its length says 3"},
        {"out array beyond the message limit", true,
         frame(kCall, callBody("_RVK_01_get_cardtype_errorcode", {{CARDAPI_I16, CARDAPI_OUT, 9000000, {}}})), false,
         false, "_RVK_01_get_cardtype_errorcode: reply beyond the message limit"},
        {"trailing bytes", true, trailing, false, false, "_RVK_01_get_cycle_time: trailing bytes after the arguments"},
    };
}

} // namespace wire::raw
