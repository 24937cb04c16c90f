/*
 * Maps routine ids to handlers and holds the address check and reply record that the routine
 * groups share. The first handlerFor() call runs the groups' registrations in order; later calls
 * just index the table.
 */
#include "routines.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace sim {

// Built on first use, so it exists whichever registration comes first.
static std::vector<Handler> &table()
{
    static std::vector<Handler> t(static_cast<size_t>(cardapi_routine_count), nullptr);
    return t;
}

// A later registration of the same name replaces the earlier one, which makes the group order in
// handlerFor() matter.
void registerHandler(const char *name, Handler h)
{
    int id = cardapi_find(name);
    if (id < 0)
        throw std::logic_error(std::string("bench models an unknown routine ") + name);
    table()[static_cast<size_t>(id)] = h;
}

// Reads the table directly, so a group can call it while registering; handlerFor() would wait on
// its own call_once there.
Handler registeredHandler(const char *name)
{
    const int id = cardapi_find(name);
    return id < 0 ? nullptr : table()[static_cast<size_t>(id)];
}

std::string Caller::resolve(std::string_view path) const
{
    if (path.empty() || path.front() == '/' || cwd.empty())
        return std::string(path);
    return cwd + "/" + std::string(path);
}

// Fills r on success alone. The slot check also guards the index into the slave's axes.
int16_t axisOf(Bench &b, wire::Call &c, AxisRef &r)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (!m->ringStarted)
        return kStartRingFirst;
    int64_t node = c.in(1), slot = c.in(2);
    if (node < 1 || node > 12)
        return kNodeIdError;
    if (slot < 0 || slot > 3)
        return kSlotIdError;
    Slave *s = b.slave(*m, static_cast<int>(node));
    if (!s->present)
        return kNoNodeFound;
    r = {m, s, &s->axes[static_cast<size_t>(slot)], static_cast<int>(node)};
    return kOk;
}

void recordReply(MotionCard &m, int node, uint8_t type, int index, int sub, int32_t data)
{
    // Identifier: the reply's function code above the node number.
    m.sdoIdentifier = static_cast<int16_t>(0x580 + node);
    auto u = static_cast<uint32_t>(data);
    // Index and data go low byte first: index 0x6041 is stored as 0x41, 0x60.
    m.sdoReply = {type,
                  static_cast<uint8_t>(index & 0xFF),
                  static_cast<uint8_t>((index >> 8) & 0xFF),
                  static_cast<uint8_t>(sub),
                  static_cast<uint8_t>(u & 0xFF),
                  static_cast<uint8_t>((u >> 8) & 0xFF),
                  static_cast<uint8_t>((u >> 16) & 0xFF),
                  static_cast<uint8_t>(u >> 24)};
}

Handler handlerFor(int routineId)
{
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call runs them again.
    std::call_once(once, [] {
        registerMotionCardRoutines();
        registerRingRoutines();
        registerStatusRoutines();
        registerMotionRoutines();
        registerDriveRoutines();
        registerAxisReadRoutines();
        registerPulseAxisRoutines();
        registerSecondCardRoutines();
        registerIoModuleRoutines();
        registerAnalogModuleRoutines();
    });
    if (routineId < 0 || routineId >= cardapi_routine_count)
        return nullptr;
    return table()[static_cast<size_t>(routineId)];
}

} // namespace sim
