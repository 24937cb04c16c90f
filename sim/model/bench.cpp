/*
 * Builds the simulated cards from a JSON description, moves them through model time and reports
 * their state as JSON. load reads the whole description into local vectors, with readSlave and the
 * module readers doing the parts, and swaps them in once nothing can be refused any more.
 * advanceTo then runs the due bus cycles in time order, and these move the axes and raise
 * interrupts. An interrupt lands in the pending set of every client that linked its routine and
 * card. Cards can be looked up, and so interrupted, only while motionOpen or secondOpen is set,
 * and load clears both.
 */
#include "bench.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "axis_settings.h"
#include "card_model.h"
#include "io_model.h"
#include "cardapi/desc.h"
#include "wiring.h"

using nlohmann::json;

namespace sim {

// The table is a function static, so the pointers findSlaveKind returns stay valid for the whole
// run. The last column is the number of axes describe shows; a Slave holds four Axis objects
// whatever its kind.
const std::vector<SlaveKind> &slaveKinds()
{
    static const std::vector<SlaveKind> k = {
        {"T2", 0x04020192, 0x6000, 1},
        {"V", 0x06020192, 0x6030, 1},
        {"VW", 0x16020192, 0x6030, 1},
        {"T2R", 0x08020192, 0x6040, 1},
        {"X", 0x09020192, 0x6050, 1},
        {"V_R", 0x06520192, 0x6030, 1},
        {"RVK_QOLT", 0x00400191, 0x6000, 1},
        {"T3F", 0x07020192, 0x6000, 1},
        {"U2", 0x05020192, 0x6070, 1},
        {"NL-32R", 0x04110191, 0x1000, 0},
        {"NL-32S", 0x04120191, 0x1000, 0},
        {"NL-32Q", 0x04130191, 0x1000, 0},
        {"NL-64R", 0x08110191, 0x1000, 0},
        {"NL-64S", 0x08120191, 0x1000, 0},
        {"NL-4AI", 0x08140191, 0x1000, 0},
        {"NL-4AO", 0x08180191, 0x1000, 0},
        {"NL-64Q", 0x08330191, 0x1000, 0},
        {"NL-4PX-Mode2", 0x14100191, 0x1000, 4},
        {"NL-4PX-Mode1", 0x1C100191, 0x1000, 4},
        {"HX1SR", 0x08230191, 0x2000, 0},
        {"HX1PY", 0x11200191, 0x2000, 1},
        {"HX1PZ", 0x21200191, 0x2000, 1},
        {"HX1PW", 0x11210191, 0x2000, 1},
    };
    return k;
}

const SlaveKind *findSlaveKind(const std::string &name)
{
    for (const SlaveKind &k : slaveKinds())
        if (name == k.name)
            return &k;
    return nullptr;
}

// The bench a fresh machine starts with: every slave kind at least once, on a
// K-family card and on a W01 card, one second card and one digital-I/O card.
static const char *kDefaultBench = R"({
  "motion_cards": [
    {"card_no": 0, "version": 100, "slaves": [
      {"node": 1, "kind": "T2"}, {"node": 2, "kind": "V"}, {"node": 3, "kind": "VW"},
      {"node": 4, "kind": "T2R"}, {"node": 5, "kind": "X"}, {"node": 6, "kind": "V_R"},
      {"node": 7, "kind": "RVK_QOLT"}, {"node": 8, "kind": "T3F"}, {"node": 9, "kind": "U2"},
      {"node": 10, "kind": "NL-4PX-Mode2"}, {"node": 11, "kind": "NL-4PX-Mode1"},
      {"node": 12, "kind": "HX1PY", "socket": 2}
    ]},
    {"card_no": 1, "version": 130, "slaves": [
      {"node": 1, "kind": "NL-32R"}, {"node": 2, "kind": "NL-32S", "wired_to": 1},
      {"node": 3, "kind": "NL-32Q", "wired_to": 3}, {"node": 4, "kind": "NL-64R"},
      {"node": 5, "kind": "NL-64S", "wired_to": 4}, {"node": 6, "kind": "NL-64Q", "wired_to": 6},
      {"node": 7, "kind": "NL-4AI", "channels": [
        {"wired_to": 8, "ao_channel": 0}, {"wired_to": 8, "ao_channel": 1}, {"wired_to": 8, "ao_channel": 2},
        {"signal": "sine", "amplitude": 5, "frequency": 1}]},
      {"node": 8, "kind": "NL-4AO"}, {"node": 9, "kind": "HX1SR", "wired_to": 9},
      {"node": 10, "kind": "HX1PZ", "socket": 4}, {"node": 11, "kind": "HX1PW", "socket": 6},
      {"node": 12, "kind": "T2"}
    ]}
  ],
  "second_cards": [ {"card_no": 0, "version": 300}, {"card_no": 1, "version": 300} ],
  "dio_cards": [ {"instance": 0, "card_no": 0, "wiring": [
    {"from": "out0", "to": "in0"}, {"from": "out1", "to": "in1"}, {"from": "out2", "to": "in2"},
    {"from": "out3", "to": "in3"}, {"from": "out4", "to": "in4"}, {"from": "out5", "to": "in5"},
    {"from": "out6", "to": "in6"}, {"from": "out7", "to": "in7"}, {"from": "pwm0", "to": "counter0"}
  ]} ]
})";

const char *Bench::defaultBenchText()
{
    return kDefaultBench;
}

// The built-in bench passes the same checks as a user's file, so a mistake in its text would make
// this constructor throw.
Bench::Bench()
{
    loadDefault();
}
Bench::~Bench() = default;

void Bench::loadDefault()
{
    load(json::parse(kDefaultBench));
}

// Numbers may be written as JSON numbers or as "0x..." strings.
static int64_t num(const json &j, const char *key, int64_t def, const std::string &where)
{
    // Only a missing key gives def. A key present with null or a fraction such as 1.5 falls
    // through to the error at the end.
    auto it = j.find(key);
    if (it == j.end())
        return def;
    if (it->is_number_integer())
        return it->get<int64_t>();
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        try {
            size_t used = 0;
            // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. used must
            // reach the end of the text, so "12ab" is refused and not read as 12. What stoll
            // throws, on overflow too, is swallowed and ends in the error below.
            long long v = std::stoll(s, &used, 0);
            if (used == s.size())
                return v;
        } catch (const std::exception &) {
        }
    }
    throw std::runtime_error(where + ": '" + key + "' is not a number");
}

// Refuses every key outside the list (and outside those `more` accepts).
static void checkKeys(const json &j, std::initializer_list<const char *> keys, const std::string &where,
                      bool (*more)(const std::string &) = nullptr)
{
    // Must come before the callers use value() on j: on another type that would throw the
    // library's own exception, not the std::runtime_error with a place name that load promises.
    if (!j.is_object())
        throw std::runtime_error(where + ": expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // more gives an unlisted key a second chance. readSlave passes isAxisSetting, so its list
        // need not repeat the axis setting names.
        if (std::none_of(keys.begin(), keys.end(), [&](const char *k) { return it.key() == k; }) &&
            !(more && more(it.key())))
            throw std::runtime_error(where + ": unknown key '" + it.key() + "'");
    }
}

// A digital module's bench entry: input words by port, the node its outputs
// are wired to, and the sub-version object 0x2000 sub-index 1 answers (high
// byte in data word 1, low byte in word 0: 0x105 reads as d1 = 1, d0 = 5).
static void readIoModule(const json &j, Slave &s, const std::string &where)
{
    if (j.contains("sub_version")) {
        const int64_t v = num(j, "sub_version", 0, where);
        s.objects[0x2000][0] = static_cast<int16_t>(v & 0xFF);
        s.objects[0x2000][1] = static_cast<int16_t>((v >> 8) & 0xFF);
    }
    s.io.wiredTo = static_cast<int>(num(j, "wired_to", 0, where));
    if (s.io.wiredTo < 0 || s.io.wiredTo > 12)
        throw std::runtime_error(where + ": wired_to must be a node 1..12");
    if (!j.contains("inputs"))
        return;
    const json &in = j["inputs"];
    if (!in.is_array() || in.size() > 4)
        throw std::runtime_error(where + ": inputs must be up to four port words");
    for (size_t p = 0; p < in.size(); ++p) {
        const std::string at = where + ".inputs[" + std::to_string(p) + "]";
        const int64_t w = num(json{{"word", in[p]}}, "word", 0, at);
        // Signed and unsigned spellings are both accepted: -1 and 65535 are each stored as 0xFFFF.
        // Ports left out of the list keep their benchIn value.
        if (w < -32768 || w > 0xFFFF)
            throw std::runtime_error(at + ": not a 16-bit word");
        s.io.benchIn[p] = static_cast<uint16_t>(w);
    }
}

// What parameter (5, 0) reads when the bench file names no firmware.
constexpr int64_t kDefaultFirmware = 12003;

// Builds the slave from scratch and returns it by value. Later steps choose by deviceType and
// identity, so the kind and the explicit keys have to settle those first.
static Slave readSlave(const json &j, const std::string &where)
{
    checkKeys(j,
              {"node", "kind", "device_type", "identity", "version", "socket", "module_fault", "present",
               "module_version", "firmware", "inputs", "wired_to", "sub_version", "move_fault", "modules",
               "module_counts", "channels", "noise_seed", "conversion_time"},
              where, isAxisSetting);
    Slave s;
    if (j.contains("kind")) {
        const SlaveKind *k = findSlaveKind(j["kind"].get<std::string>());
        if (!k)
            throw std::runtime_error(where + ": unknown slave kind '" + j["kind"].get<std::string>() + "'");
        s.kind = k->name;
        s.deviceType = k->deviceType;
        s.identity = k->identity;
    }
    // The values from kind serve as defaults, so a device_type or identity given beside it wins.
    // With neither kind nor device_type the type is still 0 and is refused below.
    s.deviceType = static_cast<uint32_t>(num(j, "device_type", s.deviceType, where));
    s.identity = static_cast<uint32_t>(num(j, "identity", s.identity, where));
    if (!s.deviceType)
        throw std::runtime_error(where + ": a slave needs a kind or a device_type");
    s.version = static_cast<int16_t>(num(j, "version", 1, where));
    s.present = num(j, "present", 1, where) != 0;
    s.moveFault = static_cast<int16_t>(num(j, "move_fault", 0, where));
    if (s.identity == 0x2000)
        setCouplerObjects(s, static_cast<int16_t>(num(j, "socket", 0, where)),
                          static_cast<int16_t>(num(j, "module_fault", 0, where)));
    if (s.deviceType == kHxDigitalCoupler)
        hxReadModules(j, s, where);
    else if (j.contains("modules") || j.contains("module_counts"))
        throw std::runtime_error(where + ": only an HX1SR coupler carries extension modules");
    // Replaces all four words of object 0x2000, so it must stay ahead of readIoModule, which
    // changes words 0 and 1 for sub_version. Without module_version, word 0 takes the slave's
    // version.
    s.objects[0x2000] = {static_cast<int16_t>(num(j, "module_version", s.version, where)), 0, 0, 0};
    s.params[{5, 0}] = static_cast<int32_t>(num(j, "firmware", kDefaultFirmware, where));
    readIoModule(j, s, where);
    analogReadSlave(j, s, where);
    // Axis settings apply to every axis of the slave.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!isAxisSetting(it.key()))
            continue;
        // null in the file means none, which applyAxisSetting refuses for settings that need a
        // number. Other values go through num, so a fraction is refused here although the settings
        // take doubles.
        std::optional<double> v;
        if (!it->is_null())
            v = static_cast<double>(num(j, it.key().c_str(), 0, where));
        for (Axis &a : s.axes)
            if (std::string why = applyAxisSetting(a.set, it.key(), v); !why.empty())
                throw std::runtime_error(where + ": " + why);
    }
    // Only bits 12 to 15 of the identity count: 0x6030 and 0x6070 give false, 0x1000 and 0x2000
    // give true.
    bool pulse = (s.identity & 0xF000) != 0x6000;
    for (Axis &a : s.axes)
        a.pulseAxis = pulse;
    return s;
}

void Bench::load(const json &j)
{
    checkKeys(j, {"motion_cards", "second_cards", "dio_cards", "clock"}, "bench");
    for (const char *list : {"motion_cards", "second_cards", "dio_cards"})
        if (j.contains(list) && !j[list].is_array())
            throw std::runtime_error(std::string(list) + ": expected an array");
    std::vector<MotionCard> mc;
    std::vector<SecondCard> sc;
    std::vector<DioCard> dc;
    int idx = 0;
    for (const json &c : j.value("motion_cards", json::array())) {
        std::string where = "motion_cards[" + std::to_string(idx++) + "]";
        checkKeys(c,
                  {"card_no", "version", "slaves", "task_time_us", "boot_fails", "bus_init_error", "ring_error",
                   "version_error", "dio_in", "extra_node_bits"},
                  where);
        MotionCard m;
        m.cardNo = static_cast<int16_t>(num(c, "card_no", 0, where));
        if (m.cardNo < 0 || m.cardNo > 31)
            throw std::runtime_error(where + ": card_no must be 0..31");
        m.version = static_cast<int16_t>(num(c, "version", 96, where));
        m.cycleTimeUs = static_cast<int32_t>(num(c, "task_time_us", 1000, where));
        if (m.cycleTimeUs < 100 || m.cycleTimeUs > 100000)
            throw std::runtime_error(where + ": task_time_us must be 100..100000");
        m.bootFails = num(c, "boot_fails", 0, where) != 0;
        m.busInitError = static_cast<int16_t>(num(c, "bus_init_error", 0, where));
        m.ringError = static_cast<int16_t>(num(c, "ring_error", 0, where));
        m.versionError = static_cast<int16_t>(num(c, "version_error", 0, where));
        m.dioIn = static_cast<int32_t>(num(c, "dio_in", 0, where));
        m.extraNodeBits = static_cast<uint32_t>(num(c, "extra_node_bits", 0, where));
        // A new Slave counts as present, so all twelve are marked absent first. The nodes listed
        // below are then replaced by what readSlave returns, present unless the entry says
        // otherwise.
        for (Slave &s : m.slaves)
            s.present = false;
        int si = 0;
        for (const json &s : c.value("slaves", json::array())) {
            std::string sw = where + ".slaves[" + std::to_string(si++) + "]";
            int node = static_cast<int>(num(s, "node", 0, sw));
            if (node < 1 || node > 12)
                throw std::runtime_error(sw + ": node must be 1..12");
            m.slaves[node - 1] = readSlave(s, sw);
        }
        // Runs after the whole ring is read, because a channel may name a node listed later: in
        // the default bench node 7 is wired to node 8.
        analogCheckWires(m, where);
        mc.push_back(std::move(m));
    }
    idx = 0;
    for (const json &c : j.value("second_cards", json::array())) {
        std::string where = "second_cards[" + std::to_string(idx++) + "]";
        checkKeys(c, {"card_no", "version", "initial_status", "axes"}, where);
        SecondCard s;
        s.cardNo = static_cast<int16_t>(num(c, "card_no", 0, where));
        if (s.cardNo < 0 || s.cardNo > 15)
            throw std::runtime_error(where + ": card_no must be 0..15");
        s.version = static_cast<int16_t>(num(c, "version", 300, where));
        s.initStatus = static_cast<int16_t>(num(c, "initial_status", 0, where));
        // An axis left out of the list keeps the N750Axis defaults, while one listed as {} gets
        // the defaults written below, such as pel 1000000.
        const json axes = c.value("axes", json::array());
        if (!axes.is_array() || axes.size() > 4)
            throw std::runtime_error(where + ": axes must be a list of at most 4");
        for (size_t i = 0; i < axes.size(); ++i) {
            const std::string aw = where + ".axes[" + std::to_string(i) + "]";
            checkKeys(axes[i], {"pel", "mel", "org", "pulses_per_turn"}, aw);
            N750Axis &a = s.motion.axes[i];
            a.pel = static_cast<double>(num(axes[i], "pel", 1000000, aw));
            a.mel = static_cast<double>(num(axes[i], "mel", -1000000, aw));
            a.org = static_cast<double>(num(axes[i], "org", 0, aw));
            a.pulsesPerTurn = static_cast<double>(num(axes[i], "pulses_per_turn", 10000, aw));
        }
        sc.push_back(s);
    }
    idx = 0;
    for (const json &c : j.value("dio_cards", json::array())) {
        std::string where = "dio_cards[" + std::to_string(idx++) + "]";
        checkKeys(c,
                  {"instance", "card_no", "hardware_id", "fpga_version", "fpga_test_version", "inputs", "outputs",
                   "loopback", "wiring", "faults"},
                  where);
        if (c.contains("faults"))
            checkKeys(c["faults"], {"empty_window", "list_count", "pcr_refuse", "no_irq"}, where + ".faults");
        if (c.contains("wiring"))
            j904::Wiring().load(c["wiring"], where + ".wiring");
        DioCard d;
        // idx has already moved on in building where, so idx - 1 is this entry's position: the
        // first card gets instance 0 by default.
        d.instance = static_cast<int>(num(c, "instance", idx - 1, where));
        d.cardNo = static_cast<int16_t>(num(c, "card_no", 0, where));
        if (d.cardNo < 0 || d.cardNo > 15)
            throw std::runtime_error(where + ": card_no must be 0..15");
        if (d.instance < 0 || d.instance > 15)
            throw std::runtime_error(where + ": instance must be 0..15");
        for (const DioCard &o : dc)
            if (o.instance == d.instance)
                throw std::runtime_error(where + ": instance " + std::to_string(d.instance) + " used twice");
        d.config = c.dump();
        // The card's own values (identities, inputs, faults) are read by its
        // model: a bench it cannot build is refused here, not left unserved.
        try {
            j904::CardModel probe(d);
        } catch (const std::exception &e) {
            throw std::runtime_error(where + ": " + e.what());
        }
        dc.push_back(d);
    }
    // Read whole before anything changes: a refused bench leaves the old one as it was.
    ClockMode mode = clockMode;
    int64_t quantum = quantumUs;
    // Without a clock object the current mode and quantum stay in force. With one, a key left out
    // of it falls back to real or 1000, not to the current value.
    if (j.contains("clock")) {
        const json &cl = j["clock"];
        checkKeys(cl, {"mode", "quantum_us"}, "clock");
        std::string m = cl.value("mode", "real");
        if (m == "real")
            mode = ClockMode::Real;
        else if (m == "manual")
            mode = ClockMode::Manual;
        else if (m == "stepped")
            mode = ClockMode::Stepped;
        else
            throw std::runtime_error("clock: mode must be real, manual or stepped");
        quantum = num(cl, "quantum_us", 1000, "clock");
        // Bounded like the control client's durations: each call runs every cycle of it.
        if (quantum < 0 || quantum > 3600000000LL)
            throw std::runtime_error("clock: quantum_us must be 0..3600000000");
    }
    // From here on nothing in the description is refused. The moves destroy the old cards, so a
    // pointer from card, secondCard or slave must not be kept across load.
    clockMode = mode;
    quantumUs = quantum;
    cards = std::move(mc);
    secondCards = std::move(sc);
    dioCards = std::move(dc);
    motionOpen = secondOpen = false;
    std::fill(std::begin(busCodes), std::end(busCodes), 0);
    // Clients stay linked across a reload and lose only the events still waiting. eventSerial is
    // not reset and keeps counting up.
    for (auto &c : clients)
        c.second.pending.clear();
    now_ = 0;
    // A card's first cycle comes one task time after start, as every later one.
    for (MotionCard &m : cards)
        m.nextCycleUs = m.cycleTimeUs;
    for (SecondCard &c : secondCards)
        c.motion.nextCycleUs = kSecondCycleUs;
}

json Bench::describe() const
{
    json j;
    json m = json::array();
    for (const MotionCard &c : cards) {
        json jc = {{"card_no", c.cardNo},           {"version", c.version}, {"running", c.running},
                   {"ring_started", c.ringStarted}, {"dio_out", c.dioOut},  {"dio_in", c.dioIn}};
        json sl = json::array();
        for (size_t i = 0; i < c.slaves.size(); ++i) {
            const Slave &s = c.slaves[i];
            if (!s.present)
                continue;
            char dt[16], id[16];
            std::snprintf(dt, sizeof dt, "0x%08X", s.deviceType);
            std::snprintf(id, sizeof id, "0x%X", s.identity);
            json js = {{"node", i + 1}, {"device_type", dt}, {"identity", id}, {"version", s.version}};
            if (!s.kind.empty())
                js["kind"] = s.kind;
            // The axes that move: as many as the kind has, all four of an unnamed slave.
            const SlaveKind *k = findSlaveKind(s.kind);
            size_t shown = k ? static_cast<size_t>(k->axes) : s.axes.size();
            json ax = json::array();
            for (size_t a = 0; a < shown; ++a)
                ax.push_back(s.axes[a].describe());
            js["axes"] = ax;
            if (auto fw = s.params.find({5, 0}); fw != s.params.end())
                js["firmware"] = fw->second;
            ioDescribe(c, static_cast<int>(i) + 1, js);
            analogDescribe(c, static_cast<int>(i) + 1, now_, js);
            sl.push_back(js);
        }
        jc["slaves"] = sl;
        if (!c.pid.empty())
            jc["pid"] = pidDescribe(c.pid);
        m.push_back(jc);
    }
    j["motion_cards"] = m;
    json s = json::array();
    for (const SecondCard &c : secondCards)
        s.push_back({{"card_no", c.cardNo},
                     {"version", c.version},
                     {"initialized", c.initialized},
                     {"axes", c.motion.describe()},
                     {"compare", c.motion.describeCompare()}});
    j["second_cards"] = s;
    json d = json::array();
    for (const DioCard &c : dioCards)
        d.push_back({{"instance", c.instance}, {"card_no", c.cardNo}});
    j["dio_cards"] = d;
    j["time_us"] = now_;
    j["clock"] = clockMode == ClockMode::Real ? "real" : clockMode == ClockMode::Manual ? "manual" : "stepped";
    return j;
}

// Gives nullptr while the motion cards are closed, and load closes them, so they must be opened
// again after a reload. If two cards carry one number, the first in the list wins.
MotionCard *Bench::card(int cardNo)
{
    if (!motionOpen)
        return nullptr;
    for (MotionCard &c : cards)
        if (c.cardNo == cardNo)
            return &c;
    return nullptr;
}

SecondCard *Bench::secondCard(int cardNo)
{
    if (!secondOpen)
        return nullptr;
    for (SecondCard &c : secondCards)
        if (c.cardNo == cardNo)
            return &c;
    return nullptr;
}

// Nodes count from 1 and the array from 0: node 12 is slaves[11]. An absent slave is returned too,
// so a caller that cares must test present.
Slave *Bench::slave(MotionCard &c, int node)
{
    if (node < 1 || node > 12)
        return nullptr;
    return &c.slaves[node - 1];
}

// links is a set, so linking twice equals linking once, and unlinking what was never linked
// changes no link. Events already pending stay after an unlink.
void Bench::link(int pid, const std::string &file, int routine, int16_t card, bool on)
{
    Client &cl = clients[{pid, file}];
    if (on)
        cl.links.insert({routine, card});
    else
        cl.links.erase({routine, card});
}

// One pid can have an entry for each library file, and all of them go. The loop continues from the
// iterator erase returns, since the erased one is no longer valid.
void Bench::dropClient(int pid)
{
    for (auto it = clients.begin(); it != clients.end();)
        it = it->first.first == pid ? clients.erase(it) : std::next(it);
}

static void post(Bench &b, const char *linkName, int cardNo, int source)
{
    // Clients are matched by routine number, so this name must resolve to the number that was
    // passed to link. eventSerial goes up for each matching client, also when an equal event was
    // already pending.
    int rid = cardapi_find(linkName);
    for (auto &c : b.clients) {
        if (c.second.links.count({rid, static_cast<int16_t>(cardNo)})) {
            c.second.pending.insert({rid, static_cast<int16_t>(cardNo), static_cast<int16_t>(source)});
            ++b.eventSerial;
        }
    }
}

// status replaces the one stored before, while intCount goes up with each call. Both are recorded
// even if no client has linked the interrupt. A closed card or a node outside 1..12 is ignored
// silently.
void Bench::raiseNodeInterrupt(int cardNo, int node, int32_t status)
{
    MotionCard *c = card(cardNo);
    if (!c)
        return;
    Slave *s = slave(*c, node);
    if (!s)
        return;
    s->intStatus = status;
    ++s->intCount;
    post(*this, "_RVK_01_link_interrupt", cardNo, node);
}

// Axes count from 0 here, unlike nodes. status is stored as given, so keeping earlier bits is up
// to the caller, as raiseN750Events does.
void Bench::raiseAxisInterrupt(int cardNo, int axis, int32_t status)
{
    SecondCard *c = secondCard(cardNo);
    if (!c || axis < 0 || axis > 3)
        return;
    c->intStatus[axis] = status;
    ++c->intCount[axis];
    post(*this, "_n750_link_interrupt", cardNo, axis);
}

void Bench::raiseN750Events(SecondCard &c)
{
    // An event interrupts when its axis's interrupts are enabled and its factor bit is set.
    for (int a = 0; a < 4; ++a) {
        const N750Axis &x = c.motion.axes[static_cast<size_t>(a)];
        // Keeps the bits that the axis reported, its factor lets through and lie in the low five:
        // events 0x25 with factor 0x07 leave 0x05.
        const int bits = c.motion.events[static_cast<size_t>(a)] & x.logic("set_int_factor") & 0x1F;
        // Cleared whether or not an interrupt follows, so a masked event is not raised in a later
        // cycle.
        c.motion.events[static_cast<size_t>(a)] = 0;
        // The presence of the int_enable entry decides, not its value. New bits join the stored
        // status: 0x01 followed by 0x04 gives 0x05.
        if (bits && x.settings.count("int_enable"))
            raiseAxisInterrupt(c.cardNo, a, c.intStatus[static_cast<size_t>(a)] | bits);
    }
}

// A cycle due exactly at t still runs. With motion cards of 1000 and 1500 us alone,
// advanceTo(3000) from 0 stops at 1000, 1500, 2000 and 3000, and both cards run at the last stop.
// A t not ahead of now_ does nothing.
void Bench::advanceTo(int64_t t)
{
    if (t <= now_)
        return;
    // Every card runs its bus cycle at its own task time; cycles of several
    // cards run in the order of their model times.
    for (;;) {
        // t + 1 stands for nothing due: if no card lowers it, the loop ends.
        int64_t next = t + 1;
        for (const MotionCard &c : cards)
            next = std::min(next, c.nextCycleUs);
        // The skip goes to the first multiple of kSecondCycleUs after t, which keeps the card on
        // the grid it started on: were the period 1000, t = 2500 would give 3000. The max keeps it
        // from moving a card back.
        for (SecondCard &c : secondCards) {
            // A card at rest has nothing to run: its cycles are skipped.
            if (c.motion.idle())
                c.motion.nextCycleUs = std::max(c.motion.nextCycleUs, t - (t % kSecondCycleUs) + kSecondCycleUs);
            next = std::min(next, c.motion.nextCycleUs);
        }
        if (next > t)
            break;
        // Set before the cycles run because they read it, for instance for the status of a cycle
        // interrupt.
        now_ = std::max(now_, next);
        for (MotionCard &c : cards) {
            if (c.nextCycleUs != next)
                continue;
            cycle(c);
            // The period is read again after each cycle, so a changed task time counts from the
            // next one. The minimum of 1 keeps a period of 0 from leaving the card due forever at
            // the same time.
            c.nextCycleUs += std::max<int64_t>(c.cycleTimeUs, 1);
        }
        for (SecondCard &c : secondCards) {
            if (c.motion.nextCycleUs != next)
                continue;
            c.motion.cycle(kSecondCycleUs / 1e6);
            c.motion.nextCycleUs += kSecondCycleUs;
            raiseN750Events(c);
        }
    }
    // The last cycle may lie before t, but the clock still ends exactly at t.
    now_ = t;
}

// Axes move first, then one DDA set is dropped, interrupts are raised and the I/O modules run
// last. While the bus is not ready nothing happens here, yet advanceTo keeps moving nextCycleUs,
// so missed cycles are not made up later. A cycle interrupt carries the model time in whole
// milliseconds: 2500 us gives 2.
void Bench::cycle(MotionCard &c)
{
    if (!c.busReady)
        return;
    double dt = c.cycleTimeUs / 1e6;
    for (Slave &s : c.slaves) {
        if (!s.present)
            continue;
        // All four axes run, also those that the kind's axis count keeps out of describe.
        for (Axis &a : s.axes)
            a.cycle(dt);
    }
    // The DDA stream feeds one set of positions per cycle.
    if (!c.dda.empty() && c.ddaEnable)
        c.dda.pop_front();
    // Nodes asked to interrupt every cycle (a cycle interrupt of the card).
    for (int n = 1; n <= 12; ++n)
        if ((c.cycleIrqNodes >> (n - 1)) & 1u)
            raiseNodeInterrupt(c.cardNo, n, static_cast<int32_t>(now_ / 1000));
    ioModuleCycle(c);
    // Words 0 and 1 go up by 50 a cycle. Words 2 and 3 are derived from word 0 after its step, so
    // they stay 100 and 150 ahead of it.
    c.dsp[0] += 50;
    c.dsp[1] += 50;
    c.dsp[2] = c.dsp[0] + 100;
    c.dsp[3] = c.dsp[0] + 150;
}

} // namespace sim
