#include "routines.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace sim {

static std::vector<Handler> &table()
{
    static std::vector<Handler> t(static_cast<size_t>(cardapi_routine_count), nullptr);
    return t;
}

void registerHandler(const char *name, Handler h)
{
    int id = cardapi_find(name);
    if (id < 0)
        throw std::logic_error(std::string("bench models an unknown routine ") + name);
    table()[static_cast<size_t>(id)] = h;
}

std::string Caller::resolve(std::string_view path) const
{
    if (path.empty() || path.front() == '/' || cwd.empty())
        return std::string(path);
    return cwd + "/" + std::string(path);
}

Handler handlerFor(int routineId)
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerMotionCardRoutines();
        registerRingRoutines();
        registerStatusRoutines();
        registerMotionRoutines();
        registerSecondCardRoutines();
    });
    if (routineId < 0 || routineId >= cardapi_routine_count)
        return nullptr;
    return table()[static_cast<size_t>(routineId)];
}

} // namespace sim
