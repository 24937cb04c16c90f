// What a remote digital I/O module keeps: its ports, latched output words,
// the active gate, per-port error handling and input filters, where its
// outputs are wired, its bus error counters and the jog and handwheel
// channels it drives.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

// Which ports of a module carry inputs and outputs (bit p = port p).
struct IoPorts {
    uint8_t in = 0, out = 0;
    bool any() const { return in || out; }
};
// The ports of a device type; none for a slave that is no digital module.
IoPorts ioPortsOf(uint32_t deviceType);

// The error counters a node reports (each counts on in model time while
// the node's line is noisy).
struct NodeErrorCounters {
    int32_t pdoTx = 0;
    std::array<int32_t, 2> pdoRx{}, pdoChannel{}, rx{};
    int32_t slave = 0;
};

struct IoModule {
    std::array<uint16_t, 4> benchIn{}; // input points the bench sets, per port
    std::array<uint16_t, 4> out{};     // last word written, per port
    std::array<int16_t, 4> errorHandle{};
    std::array<int16_t, 4> filter{};
    std::array<int16_t, 4> filterEnable{};
    bool active = false; // outputs drive only while active
    int wiredTo = 0;     // node whose inputs follow these outputs, point for point; 0 none
    bool noise = false;  // the node's line picks up errors
    NodeErrorCounters errors;

    // Jog: channel k moves its axis while input point 2k (plus) or 2k+1
    // (minus) of this module is on.
    bool jogOn = false;
    int16_t jogMode = 0;
    std::array<int16_t, 4> jogAxes{};
    std::array<int32_t, 4> jogSpeed{};
    std::array<double, 4> jogSeconds{};
    std::array<int8_t, 4> jogDir{}; // the direction a channel runs in now (0 still)

    // Handwheel: pulses turned by the control client move every channel's
    // axis by pulses x pulser mode x ratio.
    bool mpgOn = false;
    int16_t pulserMode = 1;
    std::array<int16_t, 4> mpgAxes{};
    std::array<int32_t, 4> ratio{}, slope{};
    std::array<int16_t, 4> mpgValue{};
};

} // namespace sim
