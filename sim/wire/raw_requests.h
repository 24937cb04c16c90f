// Card-socket requests written out byte by byte, for the daemon's tests and
// the fuzz seeds: frames, call bodies, the introduction, and the table of
// malformed requests the daemon must refuse without losing its connections.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wire::raw {

using Bytes = std::vector<uint8_t>;

// One argument as it travels: kind, direction, element count, data.
struct RawArg {
    uint8_t kind, dir;
    uint32_t count;
    Bytes data;
};

template <class T> Bytes le(T v)
{
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// A message with the length prefix given (possibly a wrong one) or the right one.
Bytes frame(uint32_t len, uint16_t type, const Bytes &body);
Bytes frame(uint16_t type, const Bytes &body);
// A call body; nargs overrides the argument count it announces.
Bytes callBody(const std::string &name, const std::vector<RawArg> &args, int nargs = -1);
// The introduction of a connection of process pid to the motion-card library.
Bytes helloBody(uint32_t pid);
// _RVK_01_get_cycle_time(CardNo, out CycleTime).
std::vector<RawArg> cycleTimeArgs(int16_t card = 1);
// _RVK_01_set_dda_data with `count` elements announced and dataBytes sent.
Bytes ddaBody(uint32_t count, size_t dataBytes);

struct MalformedRequest {
    std::string name; // "truncated message"
    bool hello;       // sent on a connection that introduced itself first
    Bytes bytes;      // what is sent
    bool endWrites;   // the sender stops there
    bool closes;      // the daemon drops the connection (else answers kBadRequest and goes on)
    std::string logs; // what the refusal in the call log says
};

// Every request whose bytes are malformed, with how the daemon answers it.
// (A well-formed call before the introduction is a fault of order, not of
// bytes, and is not among them.)
std::vector<MalformedRequest> malformedRequests();

} // namespace wire::raw
