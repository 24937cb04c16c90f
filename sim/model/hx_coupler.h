// The extension modules behind an HX1SR coupler: which sockets hold its
// input and output modules, which of them stopped answering, and the
// objects (0x623D module counts, 0x623F socket nibbles, 0x623E module fault)
// the coupler answers from that layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sim {

struct Slave;

struct HxModules {
    std::array<int8_t, 4> outSocket{-1, -1, -1, -1}; // socket of output module k (-1: none)
    std::array<int8_t, 4> inSocket{-1, -1, -1, -1};  // socket of input module k (-1: none)
    int16_t nOut = 0, nIn = 0;                       // the counts 0x623D reports
    uint16_t silent = 0;                             // sockets (bit s) that stopped answering
    int16_t couplerFault = 0;                        // module fault code set from outside
};

// Device type of the coupler that carries digital extension modules.
constexpr uint32_t kHxDigitalCoupler = 0x08230191;

// Fills a coupler's modules from its bench entry ("modules", "module_counts")
// or the default layout, then its objects. Throws on a wrong entry.
void hxReadModules(const nlohmann::json &j, Slave &s, const std::string &where);
// Sets the coupler objects of any coupler kind from its state: the socket
// word, the module counts and the module fault.
void setCouplerObjects(Slave &s, int16_t socket, int16_t moduleFault);
// Sets a pulse coupler's socket number (word 0 of 0x623F); "" or why not.
// An HX1SR packs the sockets of all its modules there, so it refuses.
std::string setCouplerSocket(Slave &s, int64_t socket);
// Changes only the module fault a coupler reports.
void setCouplerFault(Slave &s, int16_t code);
// Marks the module in a socket silent or answering again; "" or why not.
std::string hxSilenceSocket(Slave &s, int socket, bool silent);
// Whether the module on a port (input or output side) stopped answering.
bool hxPortSilent(const Slave &s, bool output, int port);

} // namespace sim
