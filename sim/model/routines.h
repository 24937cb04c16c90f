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

// The handler of a routine, or nullptr when the bench plays no model for it.
Handler handlerFor(int routineId);

// Each group of routines registers its handlers by name.
void registerHandler(const char *name, Handler h);
void registerMotionCardRoutines();
void registerRingRoutines();
void registerStatusRoutines();
void registerMotionRoutines();
void registerSecondCardRoutines();

} // namespace sim
