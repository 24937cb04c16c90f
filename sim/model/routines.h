// The bench's answer to each card-library routine, by routine id.
#pragma once

#include <cstdint>
#include <string>

#include "bench.h"
#include "wire.h"

namespace sim {

// Who is calling: the process and the library file its connection came from.
struct Caller {
    int pid = 0;
    std::string file;
    std::string cwd; // for paths the caller gives relative to its working directory

    std::string resolve(std::string_view path) const;
};

using Handler = int16_t (*)(Bench &, wire::Call &, const Caller &);

// The axis a call addresses by its first three arguments (card, node,
// slot), on a started ring. Returns 0 or the addressing error.
struct AxisRef {
    MotionCard *card = nullptr;
    Slave *slave = nullptr;
    Axis *axis = nullptr;
    int node = 0;
};
int16_t axisOf(Bench &b, wire::Call &c, AxisRef &r);

// A routine of one axis; onAxis makes it a handler that checks the address first.
using AxisHandler = int16_t (*)(AxisRef &, wire::Call &);
template <AxisHandler F> int16_t onAxis(Bench &b, wire::Call &c, const Caller &)
{
    AxisRef r;
    if (int16_t st = axisOf(b, c, r))
        return st;
    return F(r, c);
}

// Keeps a slave's reply to an object message as the card's last reply.
void recordReply(MotionCard &m, int node, uint8_t type, int index, int sub, int32_t data);

// The handler of a routine, or nullptr when the bench plays no model for it.
Handler handlerFor(int routineId);

// Each group of routines registers its handlers by name.
void registerHandler(const char *name, Handler h);
// The handler registered so far for a routine (for a group that takes over
// a routine for its own slaves and passes the rest on).
Handler registeredHandler(const char *name);
void registerMotionCardRoutines();
void registerRingRoutines();
void registerStatusRoutines();
void registerMotionRoutines();
void registerDriveRoutines();
void registerAxisReadRoutines();
void registerPulseAxisRoutines();
void registerSecondCardRoutines();
void registerIoModuleRoutines();
void registerAnalogModuleRoutines(); // after the digital modules: shares their output gate
void registerN750AxisRoutines(); // the second card's axes

} // namespace sim
