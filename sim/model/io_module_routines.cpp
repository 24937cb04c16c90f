// Remote digital I/O modules (NL-32R/S/Q, NL-64R/S/Q): port words, the
// output gate and error handling, input filters, wiring between modules,
// the bus error counters, and the jog and handwheel channels that move the
// card's servo axes.
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "io_model.h"
#include "routines.h"

namespace sim {

IoPorts ioPortsOf(uint32_t deviceType)
{
    switch (deviceType) {
    case 0x04110191: // NL-32R
        return {0x3, 0};
    case 0x04120191: // NL-32S
        return {0, 0x3};
    case 0x08110191: // NL-64R
        return {0xF, 0};
    case 0x08120191: // NL-64S
        return {0, 0xF};
    case 0x04130191: // NL-32Q: inputs on port 0, outputs on port 1
        return {0x1, 0x2};
    case 0x08330191: // NL-64Q
        return {0x3, 0x3};
    default:
        return {};
    }
}

IoPorts ioPortsOf(const Slave &s)
{
    if (s.deviceType != kHxDigitalCoupler)
        return ioPortsOf(s.deviceType);
    // Port k carries input module k and output module k.
    IoPorts p;
    for (int k = 0; k < 4; ++k) {
        if (s.hx.inSocket[static_cast<size_t>(k)] >= 0)
            p.in = static_cast<uint8_t>(p.in | (1 << k));
        if (s.hx.outSocket[static_cast<size_t>(k)] >= 0)
            p.out = static_cast<uint8_t>(p.out | (1 << k));
    }
    return p;
}

namespace {

// Port numbers of a mask, in order: the j-th one carries points j*16..j*16+15.
int portIndex(uint8_t mask, int port)
{
    int j = 0;
    for (int p = 0; p < port; ++p)
        j += (mask >> p) & 1;
    return j;
}

int portAt(uint8_t mask, int index)
{
    for (int p = 0; p < 4; ++p)
        if (((mask >> p) & 1) && index-- == 0)
            return p;
    return -1;
}

// What an output port drives now: nothing while inactive; off the ring, a
// port with error handle 1 holds its word and one with 0 clears.
uint16_t driven(const Slave &s, int port)
{
    const IoModule &m = s.io;
    if (!m.active)
        return 0;
    if (!s.present)
        return m.errorHandle[static_cast<size_t>(port)] ? m.out[static_cast<size_t>(port)] : 0;
    return m.out[static_cast<size_t>(port)];
}

bool pointOn(const MotionCard &c, int node, const Slave &s, int point)
{
    const int port = portAt(ioPortsOf(s).in, point / 16);
    return port >= 0 && ((ioInputWord(c, node, port) >> (point % 16)) & 1);
}

// A module routine's addressing: card, started ring, node on the ring, a
// digital module there.
struct ModuleRef {
    MotionCard *card = nullptr;
    Slave *slave = nullptr;
    IoPorts ports;
    int node = 0;
};

int16_t moduleOf(Bench &b, wire::Call &c, ModuleRef &r)
{
    AxisRef a;
    if (int16_t st = axisOf(b, c, a))
        return st;
    r = {a.card, a.slave, ioPortsOf(*a.slave), a.node};
    return r.ports.any() ? int16_t{kOk} : int16_t{kApiInputError};
}

// The port argument (index 3) among the ports of the given mask.
int16_t portOf(const wire::Call &c, uint8_t mask, size_t &port)
{
    const int64_t p = c.in(3);
    if (p < 0 || p > 3 || !((mask >> p) & 1))
        return kApiInputError;
    port = static_cast<size_t>(p);
    return kOk;
}

using ModuleHandler = int16_t (*)(ModuleRef &, wire::Call &);
template <ModuleHandler F> int16_t onModule(Bench &b, wire::Call &c, const Caller &)
{
    ModuleRef r;
    if (int16_t st = moduleOf(b, c, r))
        return st;
    return F(r, c);
}

// A coupler's extension module that stopped answering fails its port.
bool silent(const ModuleRef &r, bool output, size_t port)
{
    return hxPortSilent(*r.slave, output, static_cast<int>(port));
}

int16_t inputValue(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.in, p))
        return st;
    if (silent(r, false, p))
        return kNoNodeFound;
    c.out(4, static_cast<int16_t>(ioInputWord(*r.card, r.node, static_cast<int>(p))));
    return kOk;
}

int16_t setOutput(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.out, p))
        return st;
    if (silent(r, true, p))
        return kNoNodeFound;
    // Every module latches the word; the active gate only decides what is driven.
    r.slave->io.out[p] = static_cast<uint16_t>(c.in(4));
    return kOk;
}

int16_t getOutput(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.out, p))
        return st;
    if (silent(r, true, p))
        return kNoNodeFound;
    c.out(4, static_cast<int16_t>(r.slave->io.out[p]));
    return kOk;
}

int16_t setActive(ModuleRef &r, wire::Call &c)
{
    if (!r.ports.out)
        return kApiInputError;
    r.slave->io.active = c.in(3) != 0;
    return kOk;
}

int16_t setErrorHandle(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.out, p))
        return st;
    const int64_t mode = c.in(4);
    if (mode != 0 && mode != 1)
        return kApiInputError;
    r.slave->io.errorHandle[p] = static_cast<int16_t>(mode);
    return kOk;
}

int16_t getErrorHandle(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.out, p))
        return st;
    c.out(4, r.slave->io.errorHandle[p]);
    return kOk;
}

template <std::array<int16_t, 4> IoModule::*Field> int16_t setFilter(ModuleRef &r, wire::Call &c)
{
    size_t p;
    if (int16_t st = portOf(c, r.ports.in, p))
        return st;
    (r.slave->io.*Field)[p] = static_cast<int16_t>(c.in(4));
    return kOk;
}

// Axis nodes (argument 3) named for jog or handwheel must be servo-on axes
// of the card; 0 names none.
int16_t checkAxes(const ModuleRef &r, const wire::Call &c, std::array<int16_t, 4> &axes)
{
    for (uint32_t k = 0; k < 4; ++k) {
        const int64_t n = c.at(3, k);
        axes[k] = static_cast<int16_t>(n);
        if (n == 0)
            continue;
        if (n < 1 || n > 12)
            return kNodeIdError;
        const Slave &s = r.card->slaves[static_cast<size_t>(n - 1)];
        const SlaveKind *kind = findSlaveKind(s.kind);
        const bool axis = kind ? kind->axes > 0 : (s.identity & 0xF000) == 0x6000;
        if (!s.present || !axis)
            return kNodeIdError;
        if (!s.axes[0].svon)
            return kSvOff;
    }
    return kOk;
}

// Stops the axes a module's jog channels run.
void stopJog(MotionCard &card, IoModule &m)
{
    for (size_t k = 0; k < 4; ++k) {
        if (m.jogDir[k] && m.jogAxes[k])
            card.slaves[static_cast<size_t>(m.jogAxes[k] - 1)].axes[0].stopIn(m.jogSeconds[k]);
        m.jogDir[k] = 0;
    }
}

// (card, node, slot, axes[4], slots[4], enable, jog mode, speeds[4], seconds[4])
int16_t jogEnable(ModuleRef &r, wire::Call &c)
{
    IoModule &m = r.slave->io;
    const bool on = c.in(5) != 0;
    std::array<int16_t, 4> axes{};
    if (on) {
        if (int16_t st = checkAxes(r, c, axes))
            return st;
        for (uint32_t k = 0; k < 4; ++k)
            if (axes[k] && (!(c.at(7, k) > 0) || !(c.atF(8, k) >= 0 && c.atF(8, k) <= 3600)))
                return kApiInputError;
    }
    stopJog(*r.card, m);
    m.jogOn = on;
    if (!on)
        return kOk;
    m.jogAxes = axes;
    m.jogMode = static_cast<int16_t>(c.in(6));
    for (uint32_t k = 0; k < 4; ++k) {
        m.jogSpeed[k] = static_cast<int32_t>(c.at(7, k));
        m.jogSeconds[k] = c.atF(8, k);
    }
    return kOk;
}

// (card, node, slot, axes[4], slots[4], enable, pulser mode, ratios[4], slopes[4], values[4])
int16_t mpgEnable(ModuleRef &r, wire::Call &c)
{
    IoModule &m = r.slave->io;
    const bool on = c.in(5) != 0;
    if (!on) {
        m.mpgOn = false;
        return kOk;
    }
    std::array<int16_t, 4> axes{};
    if (int16_t st = checkAxes(r, c, axes))
        return st;
    const int64_t mode = c.in(6);
    if (mode != 1 && mode != 4)
        return kApiInputError;
    m.mpgOn = true;
    m.mpgAxes = axes;
    m.pulserMode = static_cast<int16_t>(mode);
    for (uint32_t k = 0; k < 4; ++k) {
        m.ratio[k] = static_cast<int32_t>(c.at(7, k));
        m.slope[k] = static_cast<int32_t>(c.at(8, k));
        m.mpgValue[k] = static_cast<int16_t>(c.at(9, k));
    }
    return kOk;
}

// Counter reads: each out value, then zeroed when the clear flag is 1.
void readCount(wire::Call &c, int k, int32_t &v, bool clear)
{
    c.out(k, v);
    if (clear)
        v = 0;
}

int16_t pdoTx(AxisRef &r, wire::Call &c)
{
    readCount(c, 3, r.slave->io.errors.pdoTx, c.in(4) == 1);
    return kOk;
}

template <std::array<int32_t, 2> NodeErrorCounters::*Pair> int16_t pairCount(AxisRef &r, wire::Call &c)
{
    auto &v = r.slave->io.errors.*Pair;
    const bool clear = c.in(5) == 1;
    readCount(c, 3, v[0], clear);
    readCount(c, 4, v[1], clear);
    return kOk;
}

int16_t slaveErrors(AxisRef &r, wire::Call &c)
{
    c.out(3, r.slave->io.errors.slave);
    return kOk;
}

// (card, out A, out B, clear): the card's own pair.
int16_t txErrors(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (!m->ringStarted)
        return kStartRingFirst;
    const bool clear = c.in(3) == 1;
    readCount(c, 1, m->txErrors[0], clear);
    readCount(c, 2, m->txErrors[1], clear);
    return kOk;
}

} // namespace

uint16_t ioInputWord(const MotionCard &c, int node, int port)
{
    const Slave &target = c.slaves[static_cast<size_t>(node - 1)];
    const IoPorts tp = ioPortsOf(target);
    if (port < 0 || port > 3 || !((tp.in >> port) & 1))
        return 0;
    uint16_t w = target.io.benchIn[static_cast<size_t>(port)];
    // Point k of the j-th input port is output point k of the j-th output
    // port of each module wired here.
    const int j = portIndex(tp.in, port);
    for (const Slave &src : c.slaves) {
        if (src.io.wiredTo != node)
            continue;
        const int sp = portAt(ioPortsOf(src).out, j);
        if (sp >= 0)
            w |= driven(src, sp);
    }
    return w;
}

void ioModuleCycle(MotionCard &c)
{
    for (size_t i = 0; i < c.slaves.size(); ++i) {
        Slave &s = c.slaves[i];
        IoModule &m = s.io;
        if (m.noise && s.present) {
            NodeErrorCounters &e = m.errors;
            ++e.pdoTx;
            for (auto *pair : {&e.pdoRx, &e.pdoChannel, &e.rx})
                for (int32_t &v : *pair)
                    ++v;
            ++e.slave;
            ++c.txErrors[0];
            ++c.txErrors[1];
        }
        if (!m.jogOn || !s.present)
            continue;
        for (size_t k = 0; k < 4; ++k) {
            if (!m.jogAxes[k])
                continue;
            const int node = static_cast<int>(i) + 1;
            const bool plus = pointOn(c, node, s, static_cast<int>(2 * k));
            const bool minus = pointOn(c, node, s, static_cast<int>(2 * k + 1));
            const int8_t want = plus == minus ? 0 : plus ? 1 : -1;
            if (want == m.jogDir[k])
                continue;
            Axis &a = c.slaves[static_cast<size_t>(m.jogAxes[k] - 1)].axes[0];
            if (m.jogDir[k])
                a.stopIn(m.jogSeconds[k]);
            m.jogDir[k] = 0;
            if (!want || a.mayMove(want))
                continue;
            Move mv;
            mv.target = a.queueEnd();
            mv.maxVel = m.jogSpeed[k];
            mv.tacc = m.jogSeconds[k];
            mv.endless = true;
            mv.dir = want;
            if (a.queueMove(mv) == kOk)
                m.jogDir[k] = want;
        }
    }
}

std::string ioTurnHandwheel(MotionCard &c, int node, int64_t pulses)
{
    IoModule &m = c.slaves[static_cast<size_t>(node - 1)].io;
    if (!m.mpgOn)
        return "the handwheel of that node is not enabled";
    for (size_t k = 0; k < 4; ++k) {
        if (!m.mpgAxes[k])
            continue;
        Axis &a = c.slaves[static_cast<size_t>(m.mpgAxes[k] - 1)].axes[0];
        const double delta = static_cast<double>(pulses) * m.pulserMode * m.ratio[k];
        if (delta == 0 || a.mayMove(delta > 0 ? 1 : -1))
            continue;
        // The wheel's pulses arrive within about 10 ms.
        Move mv;
        mv.target = a.queueEnd() + delta;
        mv.maxVel = std::fabs(delta) * 100;
        a.queueMove(mv);
    }
    return {};
}

void ioDescribe(const MotionCard &c, int node, nlohmann::json &slave)
{
    const Slave &s = c.slaves[static_cast<size_t>(node - 1)];
    const IoPorts p = ioPortsOf(s);
    if (!p.any())
        return;
    nlohmann::json in = nlohmann::json::array(), out = nlohmann::json::array(), filters = nlohmann::json::array(),
                   enables = nlohmann::json::array(), handles = nlohmann::json::array();
    for (size_t port = 0; port < 4; ++port) {
        if ((p.in >> port) & 1) {
            in.push_back(ioInputWord(c, node, static_cast<int>(port)));
            filters.push_back(s.io.filter[port]);
            enables.push_back(s.io.filterEnable[port]);
        }
        if ((p.out >> port) & 1) {
            out.push_back(s.io.out[port]);
            handles.push_back(s.io.errorHandle[port]);
        }
    }
    slave["inputs"] = in;
    slave["outputs"] = out;
    slave["output_active"] = s.io.active;
    slave["error_handle"] = handles;
    slave["input_filter"] = filters;
    slave["input_filter_enable"] = enables;
}

void registerIoModuleRoutines()
{
    registerHandler("_RVK_01_get_nl_input_value", onModule<inputValue>);
    registerHandler("_RVK_01_set_nl_output_value", onModule<setOutput>);
    registerHandler("_RVK_01_get_nl_output_value", onModule<getOutput>);
    registerHandler("_RVK_01_set_nl_output_active", onModule<setActive>);
    registerHandler("_RVK_01_set_nl_output_value_error_handle", onModule<setErrorHandle>);
    registerHandler("_RVK_01_get_nl_output_value_error_handle", onModule<getErrorHandle>);
    registerHandler("_RVK_01_set_nl_input_filter", onModule<setFilter<&IoModule::filter>>);
    registerHandler("_RVK_01_set_nl_input_filter_enable", onModule<setFilter<&IoModule::filterEnable>>);
    registerHandler("_RVK_01_set_nl_jog_axes_enable", onModule<jogEnable>);
    registerHandler("_RVK_01_set_nl_mpg_axes_enable2", onModule<mpgEnable>);
    registerHandler("_RVK_01_pdo_Tx_error", onAxis<pdoTx>);
    registerHandler("_RVK_01_pdo_Rx_error", onAxis<pairCount<&NodeErrorCounters::pdoRx>>);
    registerHandler("_RVK_01_pdo_Channel_error", onAxis<pairCount<&NodeErrorCounters::pdoChannel>>);
    registerHandler("_RVK_01_Rx_error", onAxis<pairCount<&NodeErrorCounters::rx>>);
    registerHandler("_RVK_01_slave_error", onAxis<slaveErrors>);
    registerHandler("_RVK_01_Tx_error", txErrors);
}

} // namespace sim
