// The digital I/O modules on a card's ring, seen from the rest of the bench:
// what their inputs read, what a bus cycle does to them, the handwheel the
// control client turns and what `cardsim show` lists.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "bench.h"

namespace sim {

// The ports of a slave: by its device type, or by the extension modules of
// an HX1SR coupler.
IoPorts ioPortsOf(const Slave &s);
// The input word of a module's port: the points the bench sets, or-ed with
// the outputs wired to them that drive.
uint16_t ioInputWord(const MotionCard &c, int node, int port);
// One bus cycle: error counters of noisy nodes rise, jog channels follow
// their input points.
void ioModuleCycle(MotionCard &c);
// Turns the handwheel of a module by a number of pulses; "" or why not.
std::string ioTurnHandwheel(MotionCard &c, int node, int64_t pulses);
// Adds inputs, outputs (one word per port) and output_active to a slave's
// description when it is a digital module.
void ioDescribe(const MotionCard &c, int node, nlohmann::json &slave);

} // namespace sim
