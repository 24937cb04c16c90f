// HX1SR extension modules: the layout from the bench file, the objects the
// coupler answers for it, and modules that stop answering.
#include "hx_coupler.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "bench.h"

namespace sim {

namespace {

using json = nlohmann::json;

bool isDigitalCoupler(const Slave &s)
{
    return s.deviceType == kHxDigitalCoupler;
}

// Two sockets to a word: module 2w in bits 0-3, module 2w+1 in bits 4-7.
int16_t nibbles(const std::array<int8_t, 4> &sockets, size_t first)
{
    int v = 0;
    for (size_t k = first; k < first + 2; ++k)
        if (sockets[k] >= 0)
            v |= sockets[k] << (4 * (k - first));
    return static_cast<int16_t>(v);
}

void setDigitalCouplerObjects(Slave &s)
{
    const HxModules &m = s.hx;
    s.objects[0x623D] = {m.nOut, 0, m.nIn, 0};
    s.objects[0x623F] = {nibbles(m.outSocket, 0), nibbles(m.outSocket, 2), nibbles(m.inSocket, 0),
                         nibbles(m.inSocket, 2)};
    // A silent module is a module fault of its own when nothing else stands.
    const int16_t code = m.couplerFault ? m.couplerFault : static_cast<int16_t>(m.silent ? 1 : 0);
    s.objects[0x623E] = {code, static_cast<int16_t>(code ? 1 : 0), 0, 0};
}

int64_t intOf(const json &v, const std::string &where)
{
    if (!v.is_number_integer())
        throw std::runtime_error(where + ": expected an integer");
    return v.get<int64_t>();
}

} // namespace

void setCouplerObjects(Slave &s, int16_t socket, int16_t moduleFault)
{
    if (isDigitalCoupler(s)) {
        s.hx.couplerFault = moduleFault;
        setDigitalCouplerObjects(s);
        return;
    }
    // Pulse couplers: 0x623F w0 socket number, w2 status (bit 0 alone: look
    // at 0x623E); 0x623E w0 fault code, w1 = 1 when a module fault stands.
    s.objects[0x623F] = {socket, 0, static_cast<int16_t>(moduleFault ? 1 : 0), 0};
    s.objects[0x623E] = {moduleFault, static_cast<int16_t>(moduleFault ? 1 : 0), 0, 0};
}

std::string setCouplerSocket(Slave &s, int64_t socket)
{
    if (isDigitalCoupler(s))
        return "an HX1SR takes its module sockets from the bench file (\"modules\"), not from socket";
    s.objects[0x623F][0] = static_cast<int16_t>(socket);
    return {};
}

void setCouplerFault(Slave &s, int16_t code)
{
    if (isDigitalCoupler(s)) {
        s.hx.couplerFault = code;
        setDigitalCouplerObjects(s);
        return;
    }
    s.objects[0x623F][2] = static_cast<int16_t>(code ? 1 : 0);
    s.objects[0x623E] = {code, static_cast<int16_t>(code ? 1 : 0), 0, 0};
}

void hxReadModules(const json &j, Slave &s, const std::string &where)
{
    // Word 0 of 0x623F packs the sockets of output modules 0 and 1.
    if (j.contains("socket"))
        throw std::runtime_error(where + ": an HX1SR takes its module sockets from \"modules\", not \"socket\"");
    HxModules m;
    m.couplerFault = s.hx.couplerFault;
    if (!j.contains("modules")) {
        // Output module 0 in socket 0, input modules 0 and 1 in sockets 1 and 2.
        m.outSocket[0] = 0;
        m.inSocket[0] = 1;
        m.inSocket[1] = 2;
    } else {
        const json &list = j["modules"];
        if (!list.is_array() || list.size() > 8)
            throw std::runtime_error(where + ": modules must be a list of up to eight");
        uint16_t used = 0;
        size_t nOut = 0, nIn = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + ".modules[" + std::to_string(i) + "]";
            const json &e = list[i];
            if (!e.is_object() || !e.contains("socket") || !e.contains("type") || !e["type"].is_string())
                throw std::runtime_error(at + ": needs a socket and a type");
            const int64_t socket = intOf(e["socket"], at + ".socket");
            if (socket < 0 || socket > 15 || ((used >> socket) & 1))
                throw std::runtime_error(at + ": socket must be a free socket 0..15");
            used = static_cast<uint16_t>(used | (1u << socket));
            const std::string type = e["type"].get<std::string>();
            size_t &n = type == "output" ? nOut : nIn;
            if ((type != "output" && type != "input") || n >= 4)
                throw std::runtime_error(at + ": type must be input or output, four of each at most");
            (type == "output" ? m.outSocket : m.inSocket)[n++] = static_cast<int8_t>(socket);
        }
    }
    for (size_t k = 0; k < 4; ++k) {
        m.nOut = static_cast<int16_t>(m.nOut + (m.outSocket[k] >= 0));
        m.nIn = static_cast<int16_t>(m.nIn + (m.inSocket[k] >= 0));
    }
    // A coupler may report counts its sockets do not match.
    if (j.contains("module_counts")) {
        const json &c = j["module_counts"];
        if (!c.is_array() || c.size() != 2)
            throw std::runtime_error(where + ": module_counts must be [outputs, inputs]");
        m.nOut = static_cast<int16_t>(intOf(c[0], where + ".module_counts[0]"));
        m.nIn = static_cast<int16_t>(intOf(c[1], where + ".module_counts[1]"));
    }
    s.hx = m;
    setDigitalCouplerObjects(s);
}

std::string hxSilenceSocket(Slave &s, int socket, bool silent)
{
    if (!isDigitalCoupler(s))
        return "that node is no HX1SR coupler";
    bool held = false;
    for (size_t k = 0; k < 4; ++k)
        held = held || s.hx.outSocket[k] == socket || s.hx.inSocket[k] == socket;
    if (socket < 0 || socket > 15 || !held)
        return "no module in that socket";
    const auto bit = static_cast<uint16_t>(1u << socket);
    s.hx.silent = static_cast<uint16_t>(silent ? s.hx.silent | bit : s.hx.silent & ~bit);
    setDigitalCouplerObjects(s);
    return {};
}

bool hxPortSilent(const Slave &s, bool output, int port)
{
    if (!isDigitalCoupler(s) || port < 0 || port > 3)
        return false;
    const int socket = (output ? s.hx.outSocket : s.hx.inSocket)[static_cast<size_t>(port)];
    return socket >= 0 && ((s.hx.silent >> socket) & 1);
}

} // namespace sim
